#pragma once

class QTabWidget;
class QWidget;

// Replaces the page of tab index by widget; the tab keeps its place, icon and
// text, and the current tab stays current. The old page is not deleted.
void setTabWidget(QTabWidget* tabWidget, int index, QWidget* widget);

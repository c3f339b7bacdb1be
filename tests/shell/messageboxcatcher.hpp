#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers the message boxes that open while it lives, modal or shown without
// blocking: records what each one showed, then presses the given button (or
// rejects the box).
class MessageBoxCatcher
{
public:
  struct Box
  {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat textFormat = Qt::AutoText;
  };

  explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok)
  {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout,
      [this, answer]()
      {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // a box that blocks nothing is shown without being the modal one
        if(!box)
          box = shownNonModalBox();
        // a new box may reuse the address of one answered before
        if(!box || box->property("morvAnswered").toBool())
          return;
        box->setProperty("morvAnswered", true);
        Box seen{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), QMessageBox::NoButton, box->textFormat()};
        if(box->defaultButton())
          seen.defaultButton = box->standardButton(box->defaultButton());
        boxes.append(seen);
        if(QAbstractButton* button = box->button(answer))
          button->click();
        else
          box->reject();
      });
    m_timer.start();
  }

  QList<Box> boxes;

private:
  static QMessageBox* shownNonModalBox()
  {
    for(QWidget* widget : QApplication::topLevelWidgets())
      if(auto* box = qobject_cast<QMessageBox*>(widget);
         box && box->isVisible() && box->windowModality() == Qt::NonModal && !box->property("morvAnswered").toBool())
        return box;
    return nullptr;
  }

  QTimer m_timer;
};

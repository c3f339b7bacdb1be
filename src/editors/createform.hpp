#pragma once

#include <QString>
#include <initializer_list>
#include <span>

class InterfaceItem;
class Object;
class QFormLayout;
class QWidget;

// Forms of interface items: one row per item, the item's name label on the
// left and the factory's editor on the right (none for methods, events and
// vector properties). Layouts are made without a parent; their row widgets
// get parent.

//! Rows for the object's items in arrival order that are shown in object
//! editors (ObjectEditor attribute, default true); an empty layout when all
//! are hidden, null when the object has no items at all.
QFormLayout* createFormLayout(Object& object, QWidget* parent = nullptr);
//! Rows for the named items in the given order, names without an item
//! skipped; null when no row resulted.
QFormLayout* createFormLayout(Object& object, std::initializer_list<QString> names, QWidget* parent = nullptr);
//! Rows for every given item, in order; null when no row resulted.
QFormLayout* createFormLayout(std::span<InterfaceItem*> items, QWidget* parent = nullptr);

//! A plain widget (parent parent) holding the matching layout; null when the
//! layout is null.
QWidget* createFormWidget(Object& object, QWidget* parent = nullptr);
QWidget* createFormWidget(Object& object, std::initializer_list<QString> names, QWidget* parent = nullptr);
QWidget* createFormWidget(std::span<InterfaceItem*> items, QWidget* parent = nullptr);

#pragma once

#include <QString>
#include <memory>

class Connection;
class Object;

//! Builds the mirror class for a server class id; every id without a class
//! of its own (unknown ids included) gets a plain Object. The caller wraps
//! the result in an ObjectPtr.
Object* createObject(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId);

#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "mirror/attributename.hpp"
#include "protocol/valuetype.hpp"

class TestServer;

// Server-side messages about single interface items, for widget tests that
// follow attributes and check the writes of editors.
namespace ItemEvents
{
//! Pushes an AttributeChanged event with a single value and stores the value
//! in the served world's description, so a later fetch carries it too.
//! Goes to every client that holds the object.
void pushAttribute(TestServer& server, uint32_t handle, const QString& item, AttributeName name, ValueType type, const QVariant& value);

//! The payload of a SetProperty message: handle, Latin-1 name, type, value.
QByteArray setPropertyPayload(uint32_t handle, const QString& name, ValueType type, const QVariant& value);

//! The payload of a CallMethod message without arguments.
QByteArray callMethodPayload(uint32_t handle, const QString& name, ValueType resultType);
}

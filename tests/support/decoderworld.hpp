/*
 * Builds the objects, translations and call bytes that tests of decoder pages share. add() fills a
 * TestWorld with two decoders, two function lists and four function objects, using functionsList()
 * and functionObject() to describe them. The lists refer to their rows by id string, so an id in a
 * list and the id of the object behind it have to be changed together. The method mask and the
 * create flag reach the first list alone. callWithObject() encodes the arguments that the delete
 * and move methods declare.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "objectdescription.hpp"
#include "protocol/message.hpp"
#include "testworld.hpp"

// Two decoders with their functions lists, for the decoder pages' tests:
// "dec1" with all four connection items declared out of order and three
// functions, "dec2" without speed steps and with one function. The decoder
// property itself belongs to the test's own object.
namespace DecoderWorld
{
// Handles are fixed so a test can address these objects without a lookup. They share one number
// space with whatever the test adds itself, so its own objects need other numbers.
constexpr uint32_t decoder1 = 10;
constexpr uint32_t decoder2 = 11;
constexpr uint32_t functions1 = 20;
constexpr uint32_t functions2 = 21;
//! Rows of dec1.functions: F0, F3, and one without an Integer "number".
constexpr uint32_t function0 = 30;
constexpr uint32_t function3 = 31;
constexpr uint32_t functionX = 32;
constexpr uint32_t function7 = 33;

// Each method is one bit, so a test combines them with |, and AllMethods is 1 + 2 + 4 + 8 = 15.
// The enum is unscoped so that such a combination converts to the unsigned mask parameter without
// a cast.
enum Method : unsigned
{
  Create = 1,
  Delete = 2,
  MoveUp = 4,
  MoveDown = 8,
  AllMethods = 15,
};

// Takes the items by value, because the id is put in front of them here; the caller's list stays
// as it was and the id is the object's first item.
inline ObjectDescription functionObject(uint32_t handle, const QString& id, QList<ItemDescription> items)
{
  items.prepend(ItemDescription::property(QStringLiteral("id"), ValueType::String, id));
  return ObjectDescription(handle, QStringLiteral("decoder_function"), items);
}

//! A functions list object with the methods of the mask; "create" may take
//! an argument, which leaves the add action without effect.
inline ObjectDescription functionsList(uint32_t handle, const QString& id, const QStringList& items, unsigned methods, bool createTakesArgument = false)
{
  using I = ItemDescription;
  // The id and the rows are there whatever the mask says; a mask of 0 gives a list without
  // methods.
  ObjectDescription list(handle, QStringLiteral("decoder_functions"),
    {I::property(QStringLiteral("id"), ValueType::String, id), I::objectVectorProperty(QStringLiteral("items"), items)});
  // Methods are appended in this fixed order, not in an order the mask could express: Create |
  // MoveUp (5) yields id, items, create, move_up.
  if(methods & Create)
    list.add(createTakesArgument ? I::method(QStringLiteral("create"), ValueType::Invalid, {ValueType::String}) : I::method(QStringLiteral("create"), ValueType::Invalid));
  // Delete and both moves take the row as their one Object argument, which is the form
  // callWithObject() writes.
  if(methods & Delete)
    list.add(I::method(QStringLiteral("delete"), ValueType::Invalid, {ValueType::Object}));
  if(methods & MoveUp)
    list.add(I::method(QStringLiteral("move_up"), ValueType::Invalid, {ValueType::Object}));
  if(methods & MoveDown)
    list.add(I::method(QStringLiteral("move_down"), ValueType::Invalid, {ValueType::Object}));
  return list;
}

//! Adds both decoders, their lists (dec1's with the methods of the mask) and
//! the function objects.
inline void add(TestWorld& world, unsigned methods = AllMethods, bool createTakesArgument = false)
{
  using I = ItemDescription;
  // The speed steps value 128 is one of its own allowed values, and address 3 lies within 1 to
  // 9999, so the object starts out consistent with its attributes.
  world.add(ObjectDescription(decoder1, QStringLiteral("decoder"),
    {
      I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("dec1")),
      I::property(QStringLiteral("speed_steps"), ValueType::Integer, 128)
        .arrayAttribute(AttributeName::Values, ValueType::Integer, {14, 28, 128}),
      I::property(QStringLiteral("address"), ValueType::Integer, 3)
        .attribute(AttributeName::Min, ValueType::Integer, 1)
        .attribute(AttributeName::Max, ValueType::Integer, 9999),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Not shown")),
      I::objectProperty(QStringLiteral("interface"), QString()),
      I::enumProperty(QStringLiteral("protocol"), QStringLiteral("decoder_protocol"), 1),
    }));
  // Besides the speed steps, this decoder also lacks the "name" item that dec1 has.
  world.add(ObjectDescription(decoder2, QStringLiteral("decoder"),
    {
      I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("dec2")),
      I::objectProperty(QStringLiteral("interface"), QString()),
      I::enumProperty(QStringLiteral("protocol"), QStringLiteral("decoder_protocol"), 1),
      I::property(QStringLiteral("address"), ValueType::Integer, 5)
        .attribute(AttributeName::Min, ValueType::Integer, 1)
        .attribute(AttributeName::Max, ValueType::Integer, 9999),
    }));

  // The rows are plain id strings, so the list can be added before the function objects it names.
  world.add(functionsList(functions1, QStringLiteral("dec1.functions"), {QStringLiteral("f0"), QStringLiteral("f3"), QStringLiteral("fx")}, methods, createTakesArgument));
  // This list ignores both parameters: it offers a create without argument and no other method.
  world.add(functionsList(functions2, QStringLiteral("dec2.functions"), {QStringLiteral("f7")}, Create));

  // Number 0 is a valid Integer, so this row tells a present zero apart from a missing number.
  world.add(functionObject(function0, QStringLiteral("f0"),
    {
      I::property(QStringLiteral("number"), ValueType::Integer, 0),
      I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), 1),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Headlight")),
      I::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), 0),
    }));
  // The disabled "name" makes this the row whose name cannot be edited, while its other items
  // carry no such attribute.
  world.add(functionObject(function3, QStringLiteral("f3"),
    {
      I::property(QStringLiteral("number"), ValueType::Integer, 3),
      I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), 2),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Horn"))
        .attribute(AttributeName::Enabled, ValueType::Boolean, false),
      I::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), 1),
    }));
  // "number" of another type, and no "type" at all
  world.add(functionObject(functionX, QStringLiteral("fx"),
    {
      I::property(QStringLiteral("number"), ValueType::String, QStringLiteral("9")),
      I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), 4),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Smoke unit")),
    }));
  // Sole row of dec2.functions; its number, function and type values differ from those of the
  // other rows, so a mix-up of the lists shows.
  world.add(functionObject(function7, QStringLiteral("f7"),
    {
      I::property(QStringLiteral("number"), ValueType::Integer, 7),
      I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), 3),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Mute")),
      I::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), 2),
    }));
}

//! Translations of the items and enum values the pages show.
inline std::vector<std::pair<QByteArray, QByteArray>> texts()
{
  // Keys have the form "class:item" or "enum:value". The name is translated under "object", not
  // under a decoder class.
  return {
    {"editors_test:decoder", "Decoder"},
    {"decoder:interface", "Interface"},
    {"decoder:protocol", "Protocol"},
    {"decoder:address", "Address"},
    {"decoder:speed_steps", "Speed steps"},
    {"decoder:functions", "Functions"},
    {"decoder_function:function", "Function"},
    {"decoder_function:type", "Type"},
    {"object:name", "Name"},
    {"decoder_functions:create", "Add function"},
    {"decoder_functions:delete", "Delete function"},
    {"decoder_functions:move_up", "Move up"},
    {"decoder_functions:move_down", "Move down"},
    {"decoder_function_function:generic", "Generic"},
    {"decoder_function_function:light", "Light"},
    {"decoder_function_function:sound", "Sound"},
    {"decoder_function_function:mute", "Mute"},
    {"decoder_function_function:smoke", "Smoke"},
    {"decoder_function_type:on_off", "On/off"},
    {"decoder_function_type:momentary", "Momentary"},
    {"decoder_function_type:hold", "Hold"},
    {"decoder_function_type:always_off", "Always off"},
    {"decoder_function_type:always_on", "Always on"},
  };
}

//! The CallMethod event of a list method with one object argument.
inline QByteArray callWithObject(uint32_t handle, const QString& method, uint32_t argument)
{
  // The fields must be written in this order: list handle, method name, result type, argument
  // count, then type and value of the argument.
  Message message(Message::Command::CallMethod, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(method.toLatin1());
  message.write(ValueType::Invalid);
  message.write<uint8_t>(1);
  message.write(ValueType::Object);
  // The argument object travels as its handle, whereas the lists above name objects by id.
  message.write<uint32_t>(argument);
  // Cuts the header off, so the result is the payload alone; bytes to be compared with it must be
  // without a header too.
  return message.toByteArray().mid(Message::headerSize);
}
}

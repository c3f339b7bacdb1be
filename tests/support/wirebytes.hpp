/*
 * Builds the byte strings that tests expect on the wire, from single numbers up to a whole frame
 * with its header and payload.
 */
#pragma once

#include <QByteArray>
#include <cstdint>

// Little-endian byte builders for expected frames in tests.
namespace WireBytes
{
inline QByteArray hex(const char* text)
{
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

template<class T>
QByteArray le(T value)
{
  // Copies the value's bytes in the host's own order, which is little-endian on a little-endian
  // host.
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline QByteArray u8(uint8_t value) { return le(value); }
// The parameter type sets the width: u16(1) gives 01 00, two bytes.
inline QByteArray u16(uint16_t value) { return le(value); }
inline QByteArray u32(uint32_t value) { return le(value); }
inline QByteArray i64(int64_t value) { return le(value); }
inline QByteArray f64(double value) { return le(value); }

// The length prefix counts bytes; empty input gives four zero bytes.
inline QByteArray byteString(const QByteArray& bytes)
{
  return u32(static_cast<uint32_t>(bytes.size())) + bytes;
}

//! command, type byte (0x40 request, 0x80 response, 0xC0 event), request id, data size.
inline QByteArray header(uint8_t command, uint8_t type, uint16_t requestId, qsizetype size)
{
  return u8(command) + u8(type) + u16(requestId) + u32(static_cast<uint32_t>(size));
}

inline QByteArray frame(uint8_t command, uint8_t type, uint16_t requestId, const QByteArray& payload)
{
  return header(command, type, requestId, payload.size()) + payload;
}
}

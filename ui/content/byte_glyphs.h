#pragma once

#include <QChar>
#include <cstdint>

namespace corvane {

// The character the content viewer draws for one byte: a byte below 0x20 as ".", every other
// byte as its Windows-1252 character. The few codes that have no visible character there (DEL
// and the five unassigned ones) are drawn as "." as well.
QChar ByteGlyph(std::uint8_t byte);

}  // namespace corvane

#pragma once

// The pieces of text the lists for other programs share: times, JSON strings, CSV fields.

#include <string>
#include <string_view>

#include "engine/platform/file_identity.h"

namespace corvane {

// A UTC file time as 2024-03-07T13:05:09.123456789Z.
std::string IsoUtc(FileTime time);

// A JSON string for valid UTF-8; other bytes go as {"bytes_base64":"..."} so that they come back
// exactly, which no replacement character would allow.
void AppendJsonText(std::string& out, std::string_view text);

// Every byte outside printable ASCII, and '%' itself, as %XX.
std::string PercentEncoded(std::string_view bytes);

// A field as RFC 4180 writes it: quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace corvane

#pragma once
// Attribute readers for the game's XML files. Numbers go through the saturating parsers the
// sheets use, so the same text reads as the same value in every file; an absent attribute
// reads as empty, 0 or false.

#include <tinyxml2.h>

#include <string>

#include "Core/Base/Tokenizer.h"

// The attribute's UTF-8 text.
inline std::string xmlText(const tinyxml2::XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : std::string();
}

// base::ParseInt of the text.
inline int xmlInt(const tinyxml2::XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? base::ParseInt(value) : 0;
}

// base::ParseFloat of the text: finite, NaN reads 0.
inline float xmlFloat(const tinyxml2::XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? base::ParseFloat(value) : 0.0f;
}

// "true" or a non-zero integer.
inline bool xmlBool(const tinyxml2::XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  if (!value) return false;
  std::string text(value);
  base::Trim(text);
  return text == "true" || base::ParseInt(text) != 0;
}

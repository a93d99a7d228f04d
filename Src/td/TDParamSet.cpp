/*
 * Holds named float parameters, each with a text form kept under the same key. Reading a name that
 * is not present inserts it as 0 and "", so the two maps always hold the same names.
 */
#include "Src/td/TDParamSet.h"

#include <tinyxml2.h>

#include "Core/Base/FormatSpec.h"

TDParamSet::TDParamSet(const tinyxml2::XMLElement& element) {
  for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Attribute("name");
    float value = 0.0f;
    // A value that fails to parse becomes 0, and a child without a name is stored under "".
    if (child->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS) value = 0.0f;
    set(name ? name : "", value);
  }
}

void TDParamSet::set(const std::string& name, float value) {
  mValues[name] = value;
  base::ValueFormat<char> text(0, 0);
  text << value;
  mTexts[name] = text.Str();
}

float TDParamSet::getFloat(std::string_view name) {
  auto found = mValues.find(name);
  if (found != mValues.end()) return found->second;
  // A missing name is recorded on a read, which is why the getters are not const.
  mValues.emplace(std::string(name), 0.0f);
  mTexts.emplace(std::string(name), std::string());
  return 0.0f;
}

std::string TDParamSet::getText(std::string_view name) {
  auto found = mTexts.find(name);
  if (found != mTexts.end()) return found->second;
  mValues.emplace(std::string(name), 0.0f);
  mTexts.emplace(std::string(name), std::string());
  return {};
}

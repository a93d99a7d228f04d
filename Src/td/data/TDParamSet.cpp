/*
 * Keeps each parameter twice, as a float and as its formatted text, in two maps that stay in step.
 * set writes to both maps, and getFloat or getText of an absent name adds that name to both, as 0
 * and as empty text.
 */
#include "Src/td/data/TDParamSet.h"

#include <tinyxml2.h>

#include "Core/Base/FormatSpec.h"
#include "Src/td/data/TDXml.h"

TDParamSet::TDParamSet(const tinyxml2::XMLElement& element) {
  for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    // Spot positions and tower multipliers come from here: no NaN or infinity may pass.
    set(xmlText(*child, "name"), xmlFloat(*child, "value"));
  }
}

float TDParamSet::value(std::string_view name) const {
  auto found = mValues.find(name);
  return found == mValues.end() ? 0.0f : found->second;
}

void TDParamSet::set(const std::string& name, float value) {
  mValues[name] = value;
  // Formatted once when stored, so getText only has to look the text up.
  base::ValueFormat<char> text(0, 0);
  text << value;
  mTexts[name] = text.Str();
}

float TDParamSet::getFloat(std::string_view name) {
  auto found = mValues.find(name);
  if (found != mValues.end()) return found->second;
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

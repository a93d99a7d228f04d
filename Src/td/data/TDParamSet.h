#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLElement;
}

// Named numbers of a map record or an upgrade step: the children of an element, each with a
// "name" and a "value" (read with base::ParseFloat: finite, NaN reads 0). A later child
// replaces an earlier one of the same name. getFloat/getText of a name that is not there
// add it with 0, so an absent parameter reads 0, not 1.
class TDParamSet {
 public:
  TDParamSet() = default;
  explicit TDParamSet(const tinyxml2::XMLElement& element);

  float getFloat(std::string_view name);
  // The same without adding the name.
  float value(std::string_view name) const;
  // The value as the formatter writes a float by default; "" for an added name.
  std::string getText(std::string_view name);
  // Without adding: whether the set has the name.
  bool has(std::string_view name) const { return mValues.find(name) != mValues.end(); }

  void set(const std::string& name, float value);

 private:
  std::map<std::string, float, std::less<>> mValues;
  std::map<std::string, std::string, std::less<>> mTexts;
};

#pragma once
// Layer folders as the tests write them: "layers.xml" naming each layer's place and size.

#include <string>
#include <vector>

namespace test {

// One layer of a layer folder a test writes.
struct ScreenLayer {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int index = 0;
};

inline std::string ScreenFolderXml(const std::vector<ScreenLayer>& layers) {
  std::string xml = "<Layers>\n";
  for (const ScreenLayer& l : layers) {
    xml += "  <Layer name=\"" + l.name + "\" x=\"" + std::to_string(l.x) + "\" y=\"" + std::to_string(l.y) +
           "\" width=\"" + std::to_string(l.width) + "\" height=\"" + std::to_string(l.height) +
           "\" opacity=\"255\" ind=\"" + std::to_string(l.index) + "\"/>\n";
  }
  return xml + "</Layers>\n";
}

}  // namespace test

#pragma once
// The index of a layered image folder ("layers.xml") as tests write it.

#include <string>
#include <vector>

namespace test {

struct Layer {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// Every layer opaque, in the given order.
inline std::string LayersXml(const std::vector<Layer>& layers) {
  std::string xml = "<Layers>\n";
  for (const Layer& l : layers) {
    xml += "  <Layer name=\"" + l.name + "\" x=\"" + std::to_string(l.x) + "\" y=\"" + std::to_string(l.y) +
           "\" width=\"" + std::to_string(l.width) + "\" height=\"" + std::to_string(l.height) +
           "\" opacity=\"255\" ind=\"0\"/>\n";
  }
  return xml + "</Layers>\n";
}

}  // namespace test

#pragma once

namespace file {

// A layered image: a document or an exported layer folder, read as named images.
class ImageContainer {
 public:
  virtual ~ImageContainer() = default;
};

}  // namespace file

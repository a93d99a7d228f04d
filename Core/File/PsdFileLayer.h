#pragma once

#include "Core/Base/ImageInfo.h"

namespace psd {
struct LayerRecord;
}

namespace file {

// An entry of a document: its description and the reader's record, which holds the pixels.
class PsdFileLayer : public base::ImageInfo {
 public:
  // The record must outlive the layer (both belong to the same PsdFile).
  PsdFileLayer(const base::ImageInfo& info, const psd::LayerRecord& record) : base::ImageInfo(info), mRecord(&record) {}

  const psd::LayerRecord& GetRecord() const { return *mRecord; }

 private:
  const psd::LayerRecord* mRecord;  // owned by the document context
};

}  // namespace file

#include "Src/td/combat/modifiers/TDModifierPool.h"

TDModifierPool::~TDModifierPool() {
  // Each block came from the plain operator new of a `new T`.
  for (const Spares& spares : mSpares)
    for (void* block : spares.blocks) ::operator delete(block);
}

void TDModifierPool::recycle(std::unique_ptr<TDModifier> modifier) {
  if (!modifier) return;
  const TDModifier& finished = *modifier;
  Spares* spares = const_cast<Spares*>(find(typeid(finished)));
  // A type made elsewhere, or enough kept: it is simply deleted.
  if (!spares || spares->blocks.size() >= kMaxSpare) return;
  void* block = dynamic_cast<void*>(modifier.get());
  std::destroy_at(modifier.release());
  if (spares->blocks.capacity() == 0) spares->blocks.reserve(kMaxSpare);
  spares->blocks.push_back(block);
}

TDModifierPool::Spares& TDModifierPool::sparesOf(const std::type_info& type) {
  if (const Spares* spares = find(type)) return const_cast<Spares&>(*spares);
  return mSpares.emplace_back(Spares{std::type_index(type), {}});
}

const TDModifierPool::Spares* TDModifierPool::find(const std::type_info& type) const {
  for (const Spares& spares : mSpares)
    if (spares.type == std::type_index(type)) return &spares;
  return nullptr;
}

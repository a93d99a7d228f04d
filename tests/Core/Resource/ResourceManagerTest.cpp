/*
 * ResourceManager::Get<T> hands out counted ResourcePtr handles to one object per exact name and
 * type, and the last counted release unloads and deletes that object. TestResource reports
 * constructions, destructions, loads and unloads into a shared Probe, and can be made to fail a
 * load, an unload or a name, so each test reads its outcome from the counts. SetUp points both
 * resource kinds at the fixture's Probe and sends main-log text and HTML lines into vectors.
 * TearDown destroys every singleton, so each test begins without a manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/LogStatement.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Resource/ResourceManager.h"
#include "tests/support/LogLines.h"

namespace {

using resource::ResourceManager;
using resource::ResourcePtr;

using Lines = test::LogLines;

// What the test resources did; the test owns it, the resources report to it.
struct Probe {
  // made counts constructions and numbers each object's id; alive is constructions minus
  // destructions.
  int made = 0;
  int alive = 0;
  int loads = 0;
  int unloads = 0;
  // failLoad and failUnload make DoLoad and DoUnLoad fail, and a name equal to refusedName makes
  // OnNameSet fail.
  bool failLoad = false;
  bool failUnload = false;
  std::wstring refusedName;
};

// Kind only makes distinct types, so Texture and Sound get separate registries and separate sProbe
// statics.
template <int Kind>
class TestResource : public resource::Resource {
 public:
  static inline Probe* sProbe = nullptr;

  // sProbe must be set before any construction, as SetUp does, because the constructor
  // dereferences it.
  TestResource() : id(++sProbe->made) { ++sProbe->alive; }
  ~TestResource() override { --sProbe->alive; }

  // Destroy hands the object back to the manager, which finds it by its address.
  QSResultEnum Destroy() override { return ResourceManager::Release(this); }
  QSResultEnum OnNameSet() override { return GetName() == sProbe->refusedName ? QS_FAIL : QS_OK; }
  QSResultEnum DoLoad() override {
    ++sProbe->loads;
    return sProbe->failLoad ? QS_FAIL : QS_OK;
  }
  QSResultEnum DoUnLoad() override {
    ++sProbe->unloads;
    return sProbe->failUnload ? QS_FAIL : QS_OK;
  }

  const int id;
};

using Texture = TestResource<0>;
using Sound = TestResource<1>;

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Texture::sProbe = &probe;
    Sound::sProbe = &probe;
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(text));
    base::MainLog::Instance()->AddHtmlOutput(std::make_unique<Lines>(html));
  }
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  static Texture* Of(const ResourcePtr& handle) { return handle.As<Texture>(); }
  // This counts exact matches of whole text-log lines, trailing newline included.
  int Count(const std::wstring& line) const {
    int n = 0;
    for (const std::wstring& entry : text) n += entry == line ? 1 : 0;
    return n;
  }

  Probe probe;
  std::vector<std::wstring> text;
  std::vector<std::wstring> html;
};

TEST_F(ResourceManagerTest, OneObjectPerExactNameCountedByHandles) {
  ResourcePtr first = ResourceManager::Get<Texture>(L"ui/button");
  ResourcePtr second = ResourceManager::Get<Texture>(L"ui/button");
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(second.GetCount(), 2);
  EXPECT_FALSE(first->IsLoaded()) << "getting never loads";
  EXPECT_EQ(probe.loads, 0);

  // Case matters, paths are not normalised, and each type has its own registry.
  ResourcePtr upper = ResourceManager::Get<Texture>(L"UI/button");
  ResourcePtr dotted = ResourceManager::Get<Texture>(L"./ui/button");
  ResourcePtr sound = ResourceManager::Get<Sound>(L"ui/button");
  EXPECT_NE(upper.Get(), first.Get());
  EXPECT_NE(dotted.Get(), first.Get());
  EXPECT_NE(static_cast<resource::Resource*>(sound.As<Sound>()), first.Get());
  EXPECT_EQ(probe.alive, 4);
  // Two registries exist, one for each resource type used so far.
  EXPECT_EQ(ResourceManager::Instance()->RegistryCount(), 2u);

  ASSERT_EQ(first->Load(), QS_OK);
  ResourcePtr copy = first;
  // A copy adds one to the shared count, making 3.
  EXPECT_EQ(first.GetCount(), 3);
  EXPECT_EQ(copy.Release(), QS_OK);
  EXPECT_FALSE(copy);
  EXPECT_EQ(second.Release(), QS_OK);
  EXPECT_TRUE(first->IsLoaded()) << "a remaining handle keeps the resource loaded";
  EXPECT_EQ(first.GetCount(), 1);
  EXPECT_EQ(probe.unloads, 0);
}

TEST_F(ResourceManagerTest, LastReleaseUnloadsAndDeletesALaterGetIsFresh) {
  ResourcePtr handle = ResourceManager::Get<Texture>(L"tower");
  ASSERT_EQ(handle->Load(), QS_OK);
  const int firstId = Of(handle)->id;
  {
    ResourcePtr other = handle;
    // The move transfers other's reference, so the count is 2 rather than 3.
    ResourcePtr moved = std::move(other);
    EXPECT_EQ(handle.GetCount(), 2) << "moving takes over the count";
  }
  // The last release unloads the object once and deletes it.
  EXPECT_EQ(handle.Release(), QS_OK);
  EXPECT_EQ(probe.unloads, 1);
  EXPECT_EQ(probe.alive, 0);

  ResourcePtr again = ResourceManager::Get<Texture>(L"tower");
  // A later Get builds a new, unloaded object with a new id.
  EXPECT_NE(Of(again)->id, firstId);
  EXPECT_FALSE(again->IsLoaded());
  EXPECT_EQ(again.GetCount(), 1);
}

TEST_F(ResourceManagerTest, AssignmentReleasesTheOldReferenceAndSurvivesSelfAssignment) {
  ResourcePtr a = ResourceManager::Get<Texture>(L"a");
  ResourcePtr b = ResourceManager::Get<Texture>(L"b");
  const ResourcePtr& alias = a;
  a = alias;  // the only handle of "a" assigned to itself
  ASSERT_TRUE(a);
  // Had the old reference been released before taking the new one, "a" would have been deleted
  // here; instead the count stays 1 and both objects live.
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_EQ(probe.alive, 2);

  a = b;  // "a" loses its last handle
  // a's old object is deleted, and b now has two handles.
  EXPECT_EQ(probe.alive, 1);
  EXPECT_EQ(b.GetCount(), 2);
  a = ResourcePtr();
  EXPECT_EQ(b.GetCount(), 1);
}

TEST_F(ResourceManagerTest, RepeatedLoadOrUnloadWarnsOnceEach) {
  ResourcePtr handle = ResourceManager::Get<Texture>(L"gem");
  EXPECT_EQ(handle->Load(), QS_OK);
  // The second Load does not reach DoLoad; it logs one warning instead.
  EXPECT_EQ(handle->Load(), QS_OK);
  EXPECT_EQ(probe.loads, 1);
  EXPECT_EQ(Count(L"Trying to Load already loaded resource 'gem'.\n"), 1);
  // Resource warnings are set apart as blocks in the HTML log.
  EXPECT_NE(std::find(html.begin(), html.end(),
                      L"<div class=\"block\">Trying to Load already loaded resource 'gem'.\n</div>"),
            html.end());

  EXPECT_EQ(handle->UnLoad(), QS_OK);
  EXPECT_EQ(handle->UnLoad(), QS_OK);
  EXPECT_EQ(probe.unloads, 1);
  EXPECT_EQ(Count(L"Trying to UnLoad already unloaded resource 'gem'.\n"), 1);
  // The load warning is still logged only once, so the unloads did not repeat it.
  EXPECT_EQ(Count(L"Trying to Load already loaded resource 'gem'.\n"), 1);
}

TEST_F(ResourceManagerTest, FailedLoadAndUnloadKeepTheResource) {
  ResourcePtr handle = ResourceManager::Get<Texture>(L"broken");
  probe.failLoad = true;
  EXPECT_EQ(handle->Load(), QS_FAIL);
  EXPECT_FALSE(handle->IsLoaded());
  probe.failLoad = false;
  EXPECT_EQ(handle->Load(), QS_OK) << "a later load retries";

  // The last handle goes while the unload fails: the error comes back, the handle is
  // emptied, and the object stays registered for the next Get.
  const int id = Of(handle)->id;
  probe.failUnload = true;
  // Release returns the unload error, empties the handle and deletes nothing.
  EXPECT_EQ(handle.Release(), QS_FAIL);
  EXPECT_FALSE(handle);
  EXPECT_EQ(probe.alive, 1);
  ResourcePtr again = ResourceManager::Get<Texture>(L"broken");
  // Get finds the same object, still loaded, with a fresh count of 1.
  EXPECT_EQ(Of(again)->id, id);
  EXPECT_TRUE(again->IsLoaded());
  EXPECT_EQ(again.GetCount(), 1);

  probe.failUnload = false;
  EXPECT_EQ(again.Release(), QS_OK);
  EXPECT_EQ(probe.alive, 0);
}

TEST_F(ResourceManagerTest, RefusedNameMakesNoEntryAndFreesTheObject) {
  probe.refusedName = L"bad";
  ResourcePtr handle = ResourceManager::Get<Texture>(L"bad");
  EXPECT_FALSE(handle);
  // The object was built once and then destroyed when its name was refused.
  EXPECT_EQ(probe.made, 1);
  EXPECT_EQ(probe.alive, 0);
  EXPECT_EQ(Count(L"Resource 'bad' refused its name.\n"), 1);
  probe.refusedName.clear();
  // The refusal left no entry, so the same name works once it is allowed.
  EXPECT_TRUE(ResourceManager::Get<Texture>(L"bad"));
}

TEST_F(ResourceManagerTest, ReleaseFindsTheObjectNotItsName) {
  ResourcePtr renamed = ResourceManager::Get<Texture>(L"old");
  ResourcePtr bystander = ResourceManager::Get<Texture>(L"new");
  ASSERT_EQ(renamed->SetName(L"new"), QS_OK);  // now shares a name with another entry
  // Release removes this object, not whatever is registered under "new".
  EXPECT_EQ(renamed.Release(), QS_OK);
  EXPECT_EQ(probe.alive, 1);
  EXPECT_EQ(Of(bystander)->id, 2) << "the other resource of that name is untouched";
  EXPECT_EQ(bystander.GetCount(), 1);

  // An object the registry does not hold (as the renderer's own shaders) is left alone,
  // and an uncounted handle never destroys what it points at.
  Texture outsider;
  // Destroy of an object that no registry holds returns QS_OK and deletes nothing.
  EXPECT_EQ(outsider.Destroy(), QS_OK);
  ResourcePtr uncounted;
  uncounted.SetUncounted(&outsider);
  ResourcePtr copy = uncounted;
  // A copy of an uncounted handle is also uncounted, with a count of 0.
  EXPECT_EQ(copy.GetCount(), 0);
  EXPECT_EQ(copy.Release(), QS_OK);
  EXPECT_EQ(uncounted.Release(), QS_OK);
  // bystander and outsider remain.
  EXPECT_EQ(probe.alive, 2);
}

TEST_F(ResourceManagerTest, ShutDownLogsLeftOversAndLateReleasesDoNothing) {
  ResourcePtr sound = ResourceManager::Get<Sound>(L"music");
  ResourcePtr texture = ResourceManager::Get<Texture>(L"logo");
  ResourcePtr texture2 = texture;
  ASSERT_EQ(texture->Load(), QS_OK);
  Texture* const object = Of(texture);
  Sound* const soundObject = sound.As<Sound>();

  // Destroying every singleton logs each resource still held, by name.
  base::SingletoneRegistry::DestroyAll();
  ASSERT_GE(text.size(), 2u);
  // Registries go in the order their types were first used.
  const std::vector<std::wstring> leftOver = {L"Resource 'music' is still in use at shut-down.\n",
                                              L"Resource 'logo' is still in use at shut-down.\n"};
  std::vector<std::wstring> logged;
  for (const std::wstring& line : text) {
    if (line.find(L"still in use") != std::wstring::npos) logged.push_back(line);
  }
  EXPECT_EQ(logged, leftOver);

  // The handles outlive the manager: releasing them neither makes a new manager nor
  // touches the resources.
  EXPECT_EQ(texture.Release(), QS_OK);
  EXPECT_EQ(texture2.Release(), QS_OK);
  EXPECT_EQ(sound.Release(), QS_OK);
  // Releasing after shut-down did not bring back a manager.
  EXPECT_EQ(ResourceManager::Existing(), nullptr);
  EXPECT_EQ(probe.unloads, 0);
  EXPECT_EQ(probe.alive, 2);
  EXPECT_TRUE(object->IsLoaded());
  delete object;  // what nobody else will free
  delete soundObject;

  // A new manager starts empty.
  ResourcePtr fresh = ResourceManager::Get<Texture>(L"logo");
  EXPECT_FALSE(fresh->IsLoaded());
  // The new manager has only the Texture registry that Get just made.
  EXPECT_EQ(ResourceManager::Instance()->RegistryCount(), 1u);
}

}  // namespace

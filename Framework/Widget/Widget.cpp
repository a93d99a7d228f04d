/*
 * Implements the widget tree and keeps four links in step: the child list, the frame pointer of
 * every descendant, the layer tree and the inherited disable. Attaching runs frame, show, layer,
 * then disable; removing runs the reverse so listeners still see a frame while hidden and
 * detached. Every unlink first drops the frame's hover and the manager's capture when they point
 * into the leaving subtree. Destroy either deletes at once or, during a frame manager walk,
 * unlinks now and queues the deletion. Recursive notices go through VisitChildren, which tolerates
 * children added or removed by callbacks.
 */
#include "Framework/Widget/Widget.h"

#include <algorithm>

#include "Core/Base/Delegate.h"
#include "Core/Base/LogStatement.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/WidgetListener.h"

namespace widget {
namespace {

using DrawDelegate = base::MemberDelegate2<WidgetListener, render::Graphics*, layer::Layer*, QSResultEnum>;

// Keeps the first error of a sequence that must run to its end.
void Keep(QSResultEnum& first, QSResultEnum result) {
  if (first == QS_OK) first = result;
}

}  // namespace

Widget::Widget() = default;

Widget::~Widget() {
  // Runs before the parent and frame links are cut, because it reaches the frame and the manager
  // through mFrame; children are not deleted, only orphaned.
  DropHoverAndCapture();
  if (mParent) mParent->EraseChild(this);
  for (Widget* child : mChildren) child->mParent = nullptr;
  if (!mLayer) return;
  if (mOwnsLayer) {
    delete mLayer;  // leaves its parent layer and frees its children's parent pointers
  } else if (mHooked) {
    ClearDrawHooks();  // the layer outlives this widget: its hooks must not call us
  }
}

WidgetTypeInfo& Widget::TypeInfo() {
  static WidgetTypeInfo info;
  return info;
}

FrameManager* Widget::GetFrameManager() const { return mFrame ? mFrame->mManager : nullptr; }

bool Widget::Contains(const Widget* widget) const {
  for (; widget; widget = widget->mParent) {
    if (widget == this) return true;
  }
  return false;
}

QSResultEnum Widget::AddChild(Widget* child) { return AttachChild(child, nullptr); }

QSResultEnum Widget::AttachChild(Widget* child, layer::Layer* layer) {
  // Contains(this) is true when child is this widget or one of its ancestors, e.g. A holds B and
  // B->AttachChild(A) would make a cycle.
  if (!child || child->Contains(this)) {
    QS_LOG(L"widget: a widget cannot become a child of itself or of its own subtree\n");
    return QS_FAIL;
  }
  // Already this widget's child: nothing is sent again.
  if (child->mParent == this) return QS_OK;
  if (child->mParent) {
    // A failed removal returns before anything is appended.
    if (const QSResultEnum result = child->mParent->RemoveChild(child); result != QS_OK) return result;
  }
  mChildren.push_back(child);
  child->mParent = this;
  // Frame first so that OnAttach precedes OnShow; OnShow only when the frame is currently shown by
  // a manager.
  if (mFrame) {
    if (const QSResultEnum result = child->SetFrame(mFrame); result != QS_OK) return result;
    if (FrameManager* manager = mFrame->mManager) {
      if (const QSResultEnum result = child->NotifyShown(manager); result != QS_OK) return result;
    }
  }
  layer::Layer* parentLayer = layer ? layer : mLayer;
  if (parentLayer && child->mLayer) parentLayer->AddChild(child->mLayer);
  // SetDisabledByAncestor would skip an unchanged flag anyway; the check only avoids the call.
  if (IsDisabled() && !child->mDisabledByAncestor) return child->SetDisabledByAncestor(true);
  return QS_OK;
}

QSResultEnum Widget::RemoveChild(Widget* child) {
  if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) {
    QS_LOG(L"widget: removing a widget that is not a child\n");
    return QS_FAIL;
  }
  QSResultEnum first = QS_OK;
  // Only a flag this parent's disable could have set is cleared here.
  if (IsDisabled() && child->mDisabledByAncestor) Keep(first, child->SetDisabledByAncestor(false));
  if (GetFrameManager()) Keep(first, child->NotifyShown(nullptr));
  // Must precede SetFrame(nullptr): the hover and capture are found through the child's frame and
  // its manager.
  child->DropHoverAndCapture();
  Keep(first, child->SetFrame(nullptr));
  EraseChild(child);  // the listeners may have changed the list: found again
  child->mParent = nullptr;
  if (child->mLayer) {
    if (layer::Layer* parentLayer = child->mLayer->GetParent()) parentLayer->RemoveChild(child->mLayer);
  }
  return first;
}

void Widget::RemoveAllChildren(bool destroy, bool recursive) {
  std::vector<Widget*> children;
  // Swapped out so the list is already empty while children recurse or are destroyed; no disable,
  // hide or detach notices are sent.
  children.swap(mChildren);
  for (Widget* child : children) {
    child->mParent = nullptr;
    child->DropHoverAndCapture();
    if (recursive) child->RemoveAllChildren(destroy, recursive);
    if (destroy) Destroy(child);
  }
}

void Widget::Destroy(Widget* widget) {
  if (!widget) return;
  FrameManager* manager = widget->GetFrameManager();
  // Not shown or not walking: the destructor does all the unlinking.
  if (!manager || !manager->IsWalking()) {
    delete widget;
    return;
  }
  // The walk may still be inside this widget's layers or handlers: it leaves everything now
  // and is freed once the walk is over.
  widget->DropHoverAndCapture();
  if (widget->mParent) {
    widget->mParent->EraseChild(widget);
    widget->mParent = nullptr;
  }
  // A widget whose frame pointer is itself is a frame: the manager drops it from its list, queues
  // and walks; otherwise the subtree just forgets its frame, so the queued destructor later finds
  // no frame to touch.
  if (widget->mFrame == widget) {
    manager->ForgetFrame(static_cast<Frame*>(widget));
  } else {
    widget->ForgetFrame(widget->mFrame);
  }
  if (widget->mLayer) {
    if (layer::Layer* parentLayer = widget->mLayer->GetParent()) parentLayer->RemoveChild(widget->mLayer);
  }
  // The manager was read before the frame pointers were cleared, since GetFrameManager now returns
  // null.
  manager->QueueDelete(widget);
}

void Widget::SetListener(WidgetListener* listener, bool hookDraw) {
  mListener = listener;
  ApplyDrawHooks(hookDraw);
}

void Widget::SetLayer(layer::Layer* layer, bool owns, bool hookDraw) {
  // Setting the same layer again only re-applies the hooks; it is never deleted.
  if (layer != mLayer) {
    if (mHooked) ClearDrawHooks();
    if (mOwnsLayer) delete mLayer;
  }
  mLayer = layer;
  mOwnsLayer = layer && owns;
  ApplyDrawHooks(hookDraw);
}

void Widget::ApplyDrawHooks(bool hookDraw) {
  if (!mLayer) return;
  if (hookDraw && mListener) {
    // The delegates call the listener directly, so they stay valid only while that listener lives.
    mLayer->GetPreDrawHook().Reset(new DrawDelegate(mListener, &WidgetListener::OnPreDraw));
    mLayer->GetPostDrawHook().Reset(new DrawDelegate(mListener, &WidgetListener::OnPostDraw));
    mHooked = true;
  } else {
    ClearDrawHooks();
  }
}

void Widget::ClearDrawHooks() {
  mLayer->GetPreDrawHook().Reset(nullptr);
  mLayer->GetPostDrawHook().Reset(nullptr);
  mHooked = false;
}

template <class Visit>
QSResultEnum Widget::VisitChildren(Visit&& visit) {
  for (std::size_t i = 0; i < mChildren.size();) {
    Widget* child = mChildren[i];
    if (const QSResultEnum result = visit(child); result != QS_OK) return result;
    // Advances only when the visited child still sits at i; with [A, B, C], visiting A that
    // removes A leaves [B, C] and i at 0, so B is visited next.
    if (i < mChildren.size() && mChildren[i] == child) ++i;
  }
  return QS_OK;
}

QSResultEnum Widget::SetDisabled(bool disabled) {
  // The widget's own listener gets no notice here; only descendants whose inherited flag changes
  // do.
  mDisabled = disabled;
  return PassDisabledDown();
}

QSResultEnum Widget::SetDisabledByAncestor(bool disabled) {
  // An unchanged flag also stops the walk down this subtree.
  if (mDisabledByAncestor == disabled) return QS_OK;
  mDisabledByAncestor = disabled;
  if (const QSResultEnum result = SendDisableNotice(); result != QS_OK) return result;
  return PassDisabledDown();
}

QSResultEnum Widget::PassDisabledDown() {
  // The combined state: a parent that is itself disabled keeps its children disabled even when its
  // ancestor enables it.
  const bool disabled = IsDisabled();
  return VisitChildren([disabled](Widget* child) { return child->SetDisabledByAncestor(disabled); });
}

QSResultEnum Widget::SendDisableNotice() {
  if (!mListener) return QS_OK;
  // Both notices receive the combined own-or-inherited state.
  return mAlternateDisableNotice ? mListener->OnDisableAlternate(IsDisabled()) : mListener->OnDisable(IsDisabled());
}

QSResultEnum Widget::Update(float dt) {
  if (mListener) {
    if (const QSResultEnum result = mListener->OnUpdate(dt); result != QS_OK) return result;
  }
  // An update may add or remove children (removed ones are freed only later).
  return VisitChildren([dt](Widget* child) { return child->Update(dt); });
}

QSResultEnum Widget::NotifyShown(FrameManager* manager) {
  if (mListener) {
    // A failing listener stops the notice before its descendants.
    const QSResultEnum result = manager ? mListener->OnShow(manager) : mListener->OnHide();
    if (result != QS_OK) return result;
  }
  return VisitChildren([manager](Widget* child) { return child->NotifyShown(manager); });
}

QSResultEnum Widget::SetFrame(Frame* frame) {
  QSResultEnum first = QS_OK;
  if (frame) {
    // Stored before OnAttach and cleared after OnDetach, so the listener sees the frame in both.
    mFrame = frame;
    if (mListener) Keep(first, mListener->OnAttach());
  } else {
    if (mListener) Keep(first, mListener->OnDetach());
    mFrame = nullptr;
  }
  // The lambda always returns QS_OK so that every child is visited; errors are only kept.
  VisitChildren([&first, frame](Widget* child) {
    Keep(first, child->SetFrame(frame));
    return QS_OK;
  });
  return first;
}

void Widget::DropHoverAndCapture() {
  if (mFrame && mFrame->mHovered && Contains(mFrame->mHovered)) mFrame->ForgetHover();
  if (FrameManager* manager = GetFrameManager()) {
    // Refresh is off when releasing.
    if (manager->mCapture.widget && Contains(manager->mCapture.widget)) manager->ReleaseCapture(false);
  }
}

void Widget::ForgetFrame(const Frame* frame) {
  // Recurses through the whole subtree, whatever this widget's own pointer was.
  if (mFrame == frame) mFrame = nullptr;
  for (Widget* child : mChildren) child->ForgetFrame(frame);
}

void Widget::EraseChild(const Widget* child) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), child);
  // Only the first match is erased; an absent child is ignored.
  if (it != mChildren.end()) mChildren.erase(it);
}

}  // namespace widget

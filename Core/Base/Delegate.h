#pragma once
// Two-argument callables held behind one abstract type, so that a layer's draw hooks and the
// mouse-event dispatch can call a member function of any class or a plain function alike.

namespace base {

template <class A1, class A2, class R>
class Delegate2 {
 public:
  // The bound object; for a static delegate, its function.
  virtual const void* GetObject() const = 0;
  // Where the bound member function is held; null for a static delegate.
  virtual const void* GetMethod() const = 0;
  virtual ~Delegate2() = default;
  virtual R Invoke(A1 a, A2 b) = 0;

 protected:
  Delegate2() = default;
  Delegate2(const Delegate2&) = default;
  Delegate2& operator=(const Delegate2&) = default;
};

// Calls object->method(a, b). The member pointer carries any this-adjustment itself.
template <class T, class A1, class A2, class R>
class MemberDelegate2 final : public Delegate2<A1, A2, R> {
 public:
  using Method = R (T::*)(A1, A2);

  MemberDelegate2(T* object, Method method) : mObject(object), mMethod(method) {}

  const void* GetObject() const override { return mObject; }
  const void* GetMethod() const override { return &mMethod; }
  R Invoke(A1 a, A2 b) override { return (mObject->*mMethod)(static_cast<A1>(a), static_cast<A2>(b)); }

  T* Object() const { return mObject; }
  Method MemberFunction() const { return mMethod; }

 private:
  T* mObject;
  Method mMethod;
};

// Calls a plain function.
template <class A1, class A2, class R>
class StaticDelegate2 final : public Delegate2<A1, A2, R> {
 public:
  using Function = R (*)(A1, A2);

  explicit StaticDelegate2(Function function) : mFunction(function) {}

  const void* GetObject() const override { return reinterpret_cast<const void*>(mFunction); }
  const void* GetMethod() const override { return nullptr; }
  R Invoke(A1 a, A2 b) override { return mFunction(static_cast<A1>(a), static_cast<A2>(b)); }

  Function GetFunction() const { return mFunction; }

 private:
  Function mFunction;
};

}  // namespace base

#pragma once

#include <memory>

namespace core {

// Carried by every object and component: references taken to them learn of their destruction.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    const std::shared_ptr<char>& token() const { return token_; }

  private:
    std::shared_ptr<char> token_;
};

// A reference that reads as empty once its target is destroyed: kept across frames (cached
// instance slots, scene-supplied fields) without ever dangling. Copying allocates nothing.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (target)
            alive_ = target->lifetime().token();
        else
            alive_.reset();
    }
    T* get() const { return ptr_ && !alive_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True for a reference that was set and whose target has since been destroyed.
    bool dangling() const { return ptr_ && alive_.expired(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace core

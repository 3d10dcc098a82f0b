// Anything the engine can destroy, and weak references to it that turn null when it goes.
#pragma once

#include <memory>

namespace engine {

class Object {
public:
    Object() : _life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<char> LifeToken() const { return _life; }

private:
    std::shared_ptr<char> _life;
};

// A reference that reads as null once its object is destroyed (tweens, bindings, routines
// keep these rather than raw pointers).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : _ptr(p), _life(p ? static_cast<const Object*>(p)->LifeToken() : std::weak_ptr<char>{}) {}

    T* get() const { return _life.expired() ? nullptr : _ptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* _ptr = nullptr;
    std::weak_ptr<char> _life;
};

}  // namespace engine

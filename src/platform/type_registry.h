// Component types, their fields and bindable methods, registered once beside each class:
//
//   // obstacle.h, inside the class:
//   static void Describe(engine::TypeBuilder<Obstacle>& t);
//   // obstacle.cpp:
//   ENGINE_REGISTER_COMPONENT(Obstacle)
//   void Obstacle::Describe(engine::TypeBuilder<Obstacle>& t) {
//       t.Field("type", &Obstacle::type).Field("number", &Obstacle::number);
//   }
//
// Plain data classes used inside fields (lists of settings and the like) register with
// ENGINE_REGISTER_STRUCT the same way. The scene loader sets fields from JSON through these
// descriptions and reports bad content with the file and the JSON location.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/sprite.h"

namespace engine {

using Json = nlohmann::ordered_json;

class GameObject;
class Transform;

// Bad scene content: the message names the file and the JSON location.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a value sits: a file and a JSON pointer in it.
struct JsonLocation {
    std::string file;
    std::string pointer;
    JsonLocation operator/(std::string_view key) const;
    JsonLocation operator/(size_t index) const;
    std::string ToString() const;
};

// What the loader passes to field readers: errors and references resolved once every
// object of the scene exists.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    [[noreturn]] virtual void Fail(const JsonLocation& at, const std::string& message) = 0;
    // Resolves `path` against the object that owns the field being read, after the build.
    virtual void DeferObject(const JsonLocation& at, std::string path, std::function<void(GameObject*)> set) = 0;
    virtual void DeferBinding(const JsonLocation& at, const Json& binding, Event::BoundCall& out) = 0;
};

struct FieldInfo {
    std::string name;
    std::function<void(void* instance, const Json& value, LoadContext& ctx, const JsonLocation& at)> read;
    // Where the field sits in an instance, and its C++ type: lets tools read loaded content
    // back (the content validator) without friend access. See FieldValue below.
    std::function<const void*(const void* instance)> address;
    std::type_index valueType = typeid(void);
    // Set for a reference the component cannot work without (TypeBuilder::Required): what is
    // missing ("is not set", "element 2 is not set"), or empty when the value is there.
    std::function<std::string(const void* instance)> missing;
};

struct MethodInfo {
    std::string name;
    // A call of the method on `instance` (with the argument read from `arg` when it takes one).
    std::function<std::function<void()>(Component* instance, const Json* arg, LoadContext& ctx,
                                        const JsonLocation& at)>
        bind;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // null for plain data classes
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::type_index> siblings;  // components that must sit on the same object

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    TypeInfo& Add(TypeInfo info);
    std::vector<std::string> Names() const;

    template <class T>
    static bool RegisterComponent(const char* name);
    template <class T>
    static bool RegisterStruct(const char* name);

private:
    std::vector<std::unique_ptr<TypeInfo>> _types;
};

// --- reading one value ------------------------------------------------------------------------

std::string JsonTypeName(const Json& j);
void ReadBinding(Event& out, const Json& j, LoadContext& ctx, const JsonLocation& at);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
void ReadValue(T& out, const Json& j, LoadContext& ctx, const JsonLocation& at);

template <class Vec, int N>
void ReadFloats(Vec& out, float* dst, const Json& j, LoadContext& ctx, const JsonLocation& at) {
    if (!j.is_array() || j.size() != N)
        ctx.Fail(at, "expected an array of " + std::to_string(N) + " numbers, got " + JsonTypeName(j));
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) ctx.Fail(at / static_cast<size_t>(i), "expected a number");
        dst[i] = j[static_cast<size_t>(i)].template get<float>();
    }
    (void)out;
}

template <class T>
void ReadValue(T& out, const Json& j, LoadContext& ctx, const JsonLocation& at) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) ctx.Fail(at, "expected true or false, got " + JsonTypeName(j));
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_number_integer()) ctx.Fail(at, "expected an integer (enumeration value), got " + JsonTypeName(j));
        out = static_cast<T>(j.get<std::int64_t>());
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) ctx.Fail(at, "expected an integer, got " + JsonTypeName(j));
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            ctx.Fail(at, "integer out of range");
        auto v = j.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            ctx.Fail(at, "integer out of range");
        out = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) ctx.Fail(at, "expected a number, got " + JsonTypeName(j));
        out = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) ctx.Fail(at, "expected a string, got " + JsonTypeName(j));
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vector2>) {
        float v[2];
        ReadFloats<T, 2>(out, v, j, ctx, at);
        out = {v[0], v[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        float v[3];
        ReadFloats<T, 3>(out, v, j, ctx, at);
        out = {v[0], v[1], v[2]};
    } else if constexpr (std::is_same_v<T, Vector4>) {
        float v[4];
        ReadFloats<T, 4>(out, v, j, ctx, at);
        out = {v[0], v[1], v[2], v[3]};
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        float v[3];
        ReadFloats<T, 3>(out, v, j, ctx, at);  // Euler angles
        out = Quaternion::Euler(v[0], v[1], v[2]);
    } else if constexpr (std::is_same_v<T, Color>) {
        if (j.is_string()) {
            if (!ParseColor(j.get<std::string>(), out)) ctx.Fail(at, "expected a colour like \"#ffcc00\"");
        } else {
            if (!j.is_array() || (j.size() != 3 && j.size() != 4))
                ctx.Fail(at, "expected a colour: \"#rrggbb[aa]\" or [r, g, b(, a)], got " + JsonTypeName(j));
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < j.size(); ++i) {
                if (!j[i].is_number()) ctx.Fail(at / i, "expected a number");
                c[i] = j[i].template get<float>();
            }
            out = {c[0], c[1], c[2], c[3]};
        }
    } else if constexpr (std::is_same_v<T, Sprite>) {
        if (j.is_null()) {
            out = Sprite{};
        } else {
            if (!j.is_string()) ctx.Fail(at, "expected a sprite name, got " + JsonTypeName(j));
            out = Sprite{j.get<std::string>()};
        }
    } else if constexpr (std::is_same_v<T, Event>) {
        ReadBinding(out, j, ctx, at);
    } else if constexpr (std::is_same_v<T, GameObject*>) {
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, "expected an object path, got " + JsonTypeName(j));
        ctx.DeferObject(at, j.get<std::string>(), [&out](GameObject* go) { out = go; });
    } else if constexpr (std::is_same_v<T, Transform*>) {
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, "expected an object path, got " + JsonTypeName(j));
        ctx.DeferObject(at, j.get<std::string>(), [&out](GameObject* go) { out = go->transform(); });
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
        using C = std::remove_pointer_t<T>;
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, "expected an object path, got " + JsonTypeName(j));
        ctx.DeferObject(at, j.get<std::string>(), [&out, &ctx, at](GameObject* go) {
            out = go->GetComponent<C>();
            if (!out) {
                const TypeInfo* info = TypeRegistry::Instance().Find(typeid(C));
                ctx.Fail(at, "object '" + go->name + "' has no " + (info ? info->name : std::string("such")) +
                                 " component");
            }
        });
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) ctx.Fail(at, "expected an array, got " + JsonTypeName(j));
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) ReadValue(out[i], j[i], ctx, at / i);
    } else {
        // A registered plain data class.
        const TypeInfo* info = TypeRegistry::Instance().Find(typeid(T));
        if (!info) ctx.Fail(at, "a field of an unregistered type");
        if (!j.is_object()) ctx.Fail(at, "expected an object (" + info->name + "), got " + JsonTypeName(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = info->FindField(it.key());
            if (!f) ctx.Fail(at / it.key(), "unknown field '" + it.key() + "' of " + info->name);
            f->read(&out, it.value(), ctx, at / it.key());
        }
    }
}

// --- describing a type ------------------------------------------------------------------------

// What is missing of a required reference: the reference itself, or an entry of a list.
template <class P>
std::string MissingReference(P* const& p) {
    return p ? std::string() : std::string("is not set");
}
template <class P>
std::string MissingReference(const std::vector<P*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) return "element " + std::to_string(i) + " is not set";
    return {};
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    template <class F>
    TypeBuilder& Field(const char* name, F T::*member) {
        _info.fields.push_back({name,
                                [member](void* instance, const Json& value, LoadContext& ctx, const JsonLocation& at) {
                                    ReadValue(static_cast<T*>(instance)->*member, value, ctx, at);
                                },
                                [member](const void* instance) -> const void* {
                                    return &(static_cast<const T*>(instance)->*member);
                                },
                                typeid(F)});
        return *this;
    }

    // A reference (or a list of references) the component cannot work without: the scene
    // loader refuses a scene that leaves it out, naming the object and the field, so that the
    // game never meets the gap in play.
    template <class F>
    TypeBuilder& Required(const char* name, F T::*member) {
        Field(name, member);
        _info.fields.back().missing = [member](const void* instance) {
            return MissingReference(static_cast<const T*>(instance)->*member);
        };
        return *this;
    }

    // A component that must sit on the same object; checked at load like Required.
    template <class C>
    TypeBuilder& RequireSibling() {
        static_assert(std::is_base_of_v<Component, C>, "a sibling is a component");
        _info.siblings.emplace_back(typeid(C));
        return *this;
    }

    TypeBuilder& Method(const char* name, void (T::*fn)()) {
        _info.methods.push_back({name, [fn](Component* instance, const Json* arg, LoadContext& ctx,
                                            const JsonLocation& at) -> std::function<void()> {
                                     if (arg) ctx.Fail(at, "this method takes no argument");
                                     Ref<Component> ref(instance);
                                     return [ref, fn] {
                                         if (Component* c = ref.get()) (static_cast<T*>(c)->*fn)();
                                     };
                                 }});
        return *this;
    }

    template <class A>
    TypeBuilder& Method(const char* name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        _info.methods.push_back({name, [fn](Component* instance, const Json* arg, LoadContext& ctx,
                                            const JsonLocation& at) -> std::function<void()> {
                                     if (!arg) ctx.Fail(at, "this method needs an \"arg\"");
                                     Arg value{};
                                     ReadValue(value, *arg, ctx, at / "arg");
                                     Ref<Component> ref(instance);
                                     return [ref, fn, value] {
                                         if (Component* c = ref.get()) (static_cast<T*>(c)->*fn)(value);
                                     };
                                 }});
        return *this;
    }

private:
    TypeInfo& _info;
};

template <class T>
bool TypeRegistry::RegisterComponent(const char* name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeInfo& stored = Instance().Add(std::move(info));
    TypeBuilder<T> builder(stored);
    T::Describe(builder);
    return true;
}

template <class T>
bool TypeRegistry::RegisterStruct(const char* name) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    TypeInfo& stored = Instance().Add(std::move(info));
    TypeBuilder<T> builder(stored);
    T::Describe(builder);
    return true;
}

// A registered field of a component read back by name: null when the component's type has
// no such field or the field is not of type F.
template <class F>
const F* FieldValue(const Component& c, std::string_view field) {
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(c)));
    const FieldInfo* f = info ? info->FindField(field) : nullptr;
    if (!f || !f->address || f->valueType != std::type_index(typeid(F))) return nullptr;
    return static_cast<const F*>(f->address(&c));
}

}  // namespace engine

#define ENGINE_REGISTER_COMPONENT(T) \
    [[maybe_unused]] static const bool engine_registered_##T = ::engine::TypeRegistry::RegisterComponent<T>(#T);
#define ENGINE_REGISTER_STRUCT(T) \
    [[maybe_unused]] static const bool engine_registered_##T = ::engine::TypeRegistry::RegisterStruct<T>(#T);

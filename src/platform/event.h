// A bindable event: listeners added in code plus calls bound in scene content
// ({"target": path, "component": type, "method": name[, "arg": value]}).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Event {
public:
    void AddListener(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { _listeners.clear(); }
    // Calls every listener in order (bound calls first); an exception in one is logged and
    // the rest still run.
    void Invoke() const;
    int ListenerCount() const { return static_cast<int>(_bound.size() + _listeners.size()); }

    // Set by the scene loader.
    struct BoundCall {
        std::string description;  // "GameController.OnButtonNext on /Main"
        std::function<void()> call;
    };
    std::vector<BoundCall>& bound() { return _bound; }
    const std::vector<BoundCall>& bound() const { return _bound; }

private:
    std::vector<BoundCall> _bound;
    std::vector<std::function<void()>> _listeners;
};

}  // namespace engine

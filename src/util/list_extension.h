// Operations on lists of any element type (elements compare with ==). Random draws use the
// engine's shared generator.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace pourpaw::ListExtension {

template <class T>
void AddToNotDuplicate(std::vector<T>& list, const T& t) {
    if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
}

// Removes every element equal to an earlier one; first occurrences keep their order.
template <class T>
void RemoveDuplicate(std::vector<T>& list) {
    std::vector<T> kept;
    kept.reserve(list.size());
    for (auto& e : list)
        if (std::find(kept.begin(), kept.end(), e) == kept.end()) kept.push_back(e);
    list = std::move(kept);
}

// Each position is swapped once with a position drawn from the whole list (count draws);
// not Fisher–Yates, so the orders are not equally likely.
template <class T>
std::vector<T>& Shuffle(std::vector<T>& list) {
    auto& rng = engine::Engine::Get().random();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        int r = rng.Range(0, static_cast<int>(list.size()));
        T tmp = list[static_cast<size_t>(i)];
        list[static_cast<size_t>(i)] = list[static_cast<size_t>(r)];
        list[static_cast<size_t>(r)] = tmp;
    }
    return list;
}

// Takes the element at targetNo; removes the first element equal to it (which may stand
// before targetNo) and returns the taken one.
template <class T>
T GetAndRemove(std::vector<T>& list, int targetNo) {
    if (targetNo < 0 || targetNo >= static_cast<int>(list.size())) {
        engine::Debug::LogError("リストの範囲を超えています！(ListCount : " + std::to_string(list.size()) +
                                ", No : " + std::to_string(targetNo) + ")");
        throw std::out_of_range("list index " + std::to_string(targetNo) + " out of range");
    }
    T taken = list[static_cast<size_t>(targetNo)];
    list.erase(std::find(list.begin(), list.end(), taken));
    return taken;
}

template <class T>
T Pop(std::vector<T>& list) {
    return GetAndRemove(list, static_cast<int>(list.size()) - 1);
}

template <class T>
T Dequeue(std::vector<T>& list) {
    return GetAndRemove(list, 0);
}

template <class T>
T GetAtRandom(const std::vector<T>& list) {
    if (list.empty()) {
        engine::Debug::LogError("リストが空です！");
        throw std::out_of_range("list index 0 out of range (empty list)");
    }
    int r = engine::Engine::Get().random().Range(0, static_cast<int>(list.size()));
    return list[static_cast<size_t>(r)];
}

template <class T>
T GetAndRemoveAtRandom(std::vector<T>& list) {
    T t = GetAtRandom(list);
    list.erase(std::find(list.begin(), list.end(), t));
    return t;
}

}  // namespace pourpaw::ListExtension

#pragma once
// JSON conventions: ordered objects (members stay in declared order) and defensive reads.

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace tavindo {

using ordered_json = nlohmann::ordered_json;

// Reads `key` of an object as T; a missing member, a non-object or a value of another type gives `fallback`.
template <typename T> T json_get(const ordered_json& object, const char* key, const T& fallback) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->template get<bool>() : fallback;
    } else if constexpr (std::is_integral_v<T>) {
        return it->is_number_integer() ? it->template get<T>() : fallback;
    } else if constexpr (std::is_floating_point_v<T>) {
        return it->is_number() ? it->template get<T>() : fallback;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : fallback;
    } else {
        return fallback;
    }
}

inline QString json_qstring(const ordered_json& object, const char* key, const QString& fallback = {}) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// UTF-8, non-ASCII characters written as they are.
inline QByteArray json_dump(const ordered_json& value, int indent = -1) {
    return QByteArray::fromStdString(value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace tavindo

#include "sync/reply_patterns.h"

#include <cstdio>

std::optional<int> OneInt(const std::string& reply) {
    int value = 0, extra = 0;
    if (std::sscanf(reply.c_str(), "%d %d", &value, &extra) != 1) return std::nullopt;
    return value;
}

std::optional<double> OneNumber(const std::string& reply) {
    double value = 0.0, extra = 0.0;
    if (std::sscanf(reply.c_str(), "%lf %lf", &value, &extra) != 1) return std::nullopt;
    return value;
}

std::optional<std::array<double, 2>> TwoNumbers(const std::string& reply) {
    std::array<double, 2> values{};
    double extra = 0.0;
    if (std::sscanf(reply.c_str(), "%lf %lf %lf", &values[0], &values[1], &extra) != 2) return std::nullopt;
    return values;
}

std::optional<std::array<int, 3>> ThreeInts(const std::string& reply) {
    std::array<int, 3> values{};
    double extra = 0.0;
    if (std::sscanf(reply.c_str(), "%d %d %d %lf", &values[0], &values[1], &values[2], &extra) != 3)
        return std::nullopt;
    return values;
}

std::optional<double> AtLeastOneNumber(const std::string& reply) {
    double value = 0.0, extra = 0.0;
    const int n = std::sscanf(reply.c_str(), "%lf %lf", &value, &extra);
    if (n != 1 && n != 2) return std::nullopt;
    return value;
}

std::optional<int> AtLeastOneInt(const std::string& reply) {
    int value = 0;
    double extra = 0.0;
    const int n = std::sscanf(reply.c_str(), "%d %lf", &value, &extra);
    if (n != 1 && n != 2) return std::nullopt;
    return value;
}

std::optional<int> StrictInt(const std::string& reply) {
    int value = 0;
    double extra = 0.0;
    if (std::sscanf(reply.c_str(), "%d %lf", &value, &extra) != 1) return std::nullopt;
    return value;
}

std::optional<double> FirstNumber(const std::string& reply) {
    double value = 0.0;
    if (std::sscanf(reply.c_str(), "%lf", &value) != 1) return std::nullopt;
    return value;
}

std::optional<int> FirstInt(const std::string& reply) {
    int value = 0;
    if (std::sscanf(reply.c_str(), "%d", &value) != 1) return std::nullopt;
    return value;
}

int IntList(const std::string& reply, std::array<int, 4>& values) {
    const int n = std::sscanf(reply.c_str(), "%d %d %d %d", &values[0], &values[1], &values[2], &values[3]);
    return n < 0 ? 0 : n;
}

std::optional<int> BitString(const std::string& reply, std::size_t length) {
    if (reply.size() < length) return std::nullopt;
    int mask = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (reply[i] != '0' && reply[i] != '1') return std::nullopt;
        if (reply[i] == '1') mask |= 1 << i;
    }
    return mask;
}

#pragma once
// The public operations a scenario may call by "Type.method", with their arguments as JSON.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace scenario {

/// Runs the operation on the first live instance of its type (for levelButton: the play
/// frame). Throws std::invalid_argument for a bad argument list and std::runtime_error when no
/// instance exists.
using Call = std::function<void(const nlohmann::json& args)>;

/// True when "Type.method" is known.
bool hasCall(const std::string& name);
/// Runs a known call.
void runCall(const std::string& name, const nlohmann::json& args);
/// Every known "Type.method", sorted.
std::vector<std::string> callNames();

}  // namespace scenario

// A saved run read back.
#pragma once

#include <memory>
#include <string>

#include "SortGraph.h"

// The record of a JSON file that toJson wrote; null with a reason when the file is not one.
std::unique_ptr<SortGraph> recordFromJson(const std::string& text, std::string& reason);

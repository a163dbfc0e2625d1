// --save-keys: the keys a run sorted, written so anyone can check or reuse them.
#pragma once

#include <vector>

#include "output_file.h"
#include "record.h"

namespace kestrova {

// Makes the run's keys again from its order and seed (or takes the user's) and commits them to
// `file`: the key file, or for an order made per size the largest size's keys, which a line on
// stderr says. False after one line that says why not.
bool saveKeys(OutputFile& file, const RunRecord& record, const std::vector<double>& givenKeys);

}  // namespace kestrova

// A walker's deposit, the same in "Frac" and "Line": a cell's velocity
// added to its value, the extended intermediate stored as a double.
#pragma once

#include "toolkit/FloatMath.h"

inline double DepositByRule(double velocity, double value) { return StoreDouble(Extended(velocity) + value); }

#pragma once
// A number as the user's locale writes it, with at most n fraction digits.
#include <QString>

// Grouped, without trailing zeros, rounded half to even at the last kept digit
// of the number's shortest decimal form; n below 0 counts as 0.
QString zahlText(double zahl, int n);

#pragma once

#include <QString>

// The info panel's labels start with these, and show them alone while
// their value is unknown.
QString SizePrefix();      // "Size : ", of the bank and of the sample alike
QString RatePrefix();      // "Rate : "
QString DurationPrefix();  // "Dutartion : ", spelt as the window has always shown it

#pragma once

// The user's text-size setting of the platform as a factor of the designed size, or 1.0
// where the platform has none.
//
// Windows: the accessibility text scale ("Make text bigger", 100 % to 225 %;
// windowsTextScale). Linux: none is read.
double platformTextScale();

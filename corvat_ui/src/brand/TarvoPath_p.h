#pragma once

// The inside of the path cache, for TarvoPath.cpp and the tests; not part of the brand
// area's interface.

// How many path texts have been parsed in this process (each distinct text once).
int tarvoPathsParsed();

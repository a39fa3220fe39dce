// Reads one query a line on standard input and writes try_compute's answer
// a line ("-" for no answer), for the independent check in Python.
#include <iostream>
#include <string>

#include "core/quick_compute.h"

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto answer = orvane::try_compute(line);
        std::cout << (answer ? *answer : std::string("-")) << '\n';
    }
    return 0;
}

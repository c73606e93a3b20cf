/*
 * Sorts two strings and counts each in a map. "Hello," sorts before "world", so the output is
 * "Hello, world 2".
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

int main() {
    std::vector<std::string> words{"world", "Hello,"};
    std::sort(words.begin(), words.end());
    std::map<std::string, int> counts;
    for (const auto& w : words)
        ++counts[w];
    std::printf("%s %s %zu\n", words[0].c_str(), words[1].c_str(), counts.size());
    return 0;
}

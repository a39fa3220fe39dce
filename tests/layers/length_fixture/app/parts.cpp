// A fixture for scripts/check-function-length, run with --limit 10.
namespace fixture {

struct Row {
    int a = 0;
    // A method inside a class body is a function too: 11 lines.
    int too_long_method() const {
        int x = a;
        x += 1;
        x += 2;
        x += 3;
        x += 4;
        x += 5;
        x += 6;
        x += 7;
        return x;
    }
};

// An initializer at namespace scope is no function, however long.
const int table[] = {
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
    11,
};

// Exactly the limit: 10 lines, with a brace in a string and a comment.
int at_the_limit(int v) {
    const char* s = "{ not a brace";
    // } nor this one
    if (v > 1) {
        v += 1;
    }
    v += 2;
    v += 3;
    return v + (s != nullptr);
}

// One over: 11 lines, with a lambda inside.
int one_over(int v) {
    auto add = [](int a) {
        return a + 1;
    };
    v = add(v);
    v = add(v);
    v = add(v);
    v = add(v);
    v = add(v);
    return v;
}

}  // namespace fixture

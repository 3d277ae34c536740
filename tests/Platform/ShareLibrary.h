// What two libraries loaded beside a test program both define: data of vague linkage, of each kind a module library
// shares with those it uses.
#pragma once

// How often a Counted was made, over both libraries; defined once, in the first.
extern int g_shareConstructions;

struct Counted {
    Counted() { ++g_shareConstructions; }
    int value = 7;
};

inline Counted g_shareInline;

template <class T> struct ShareHolder {
    static inline int s_count = 0;
};

inline int& ShareTally()
{
    static int tally = 0;
    return tally;
}

inline Counted& ShareLazy()
{
    static Counted lazy;
    return lazy;
}

struct ShareShape {
    virtual ~ShareShape() = default;
    virtual int Sides() const { return 3; }
};

// The addresses each library sees, by kind: 0 the inline variable, 1 the template static, 2 the function-local static,
// 3 the one with a guard.
inline void* ShareAddress(int kind)
{
    switch (kind) {
    case 0:
        return &g_shareInline;
    case 1:
        return &ShareHolder<int>::s_count;
    case 2:
        return &ShareTally();
    default:
        return &ShareLazy();
    }
}

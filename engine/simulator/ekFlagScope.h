// ekFlagScope: raises a flag for the length of a scope and puts back the
// value it had, however the scope is left.
#pragma once

struct ekFlagScope {
    explicit ekFlagScope(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~ekFlagScope() { flag = was; }
    ekFlagScope(const ekFlagScope&) = delete;
    ekFlagScope& operator=(const ekFlagScope&) = delete;
    bool& flag;
    bool was;
};

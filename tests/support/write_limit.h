#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vestra::test {

// A full disk for the files this process writes: while it lives, a write that
// would take a file past `bytes` comes back short and then fails with "File too
// large" (EFBIG) instead of raising SIGXFSZ. The limit and the signal's
// disposition are restored when it ends.
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes)
    {
        m_saved = getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_set = m_saved && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~WriteLimit()
    {
        if (m_saved)
            setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_saved = false;
    bool m_set = false;
};

} // namespace vestra::test

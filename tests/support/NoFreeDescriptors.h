#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// While alive, this process can open no further file: its soft limit of descriptors is lowered to
// the lowest free one, so every open, opendir or pipe fails with EMFILE. For the one failure a
// test cannot otherwise cause when it runs as root: a folder that cannot be opened at all. Keep
// the scope to the one call under test; nothing else in the process may open a file meanwhile.
class NoFreeDescriptors
{
public:
    NoFreeDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit tight = m_saved;
        tight.rlim_cur = rlim_t(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoFreeDescriptors(const NoFreeDescriptors &) = delete;
    NoFreeDescriptors &operator=(const NoFreeDescriptors &) = delete;

private:
    rlimit m_saved{};
};

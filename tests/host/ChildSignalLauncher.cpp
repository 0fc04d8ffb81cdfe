// Starts a program as a caller may leave it:
//
//   child_signal_launcher [--ignore-sigchld] [--refuse-pidfd] <program> [<arguments>]
//   child_signal_launcher --report
//
// --ignore-sigchld ignores SIGCHLD (kept across exec: the kernel then reaps
// the program's children itself); --refuse-pidfd makes pidfd_open fail with
// ENOSYS for the program and all it starts, as on a kernel or in a sandbox
// without process descriptors (a seccomp filter, kept across exec and fork).
// --report prints what this process meets: "pidfd_open refused|works" and
// "SIGCHLD ignored|default".

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

bool refusePidfdOpen()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool pidfdOpenRefused()
{
    const long process = ::syscall(SYS_pidfd_open, ::getpid(), 0);
    if (process >= 0) {
        ::close(int(process));
        return false;
    }
    return errno == ENOSYS;
}

bool sigchldIgnored()
{
    struct sigaction action = {};
    return ::sigaction(SIGCHLD, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

} // namespace

int main(int argc, char **argv)
{
    int next = 1;
    for (; next < argc && argv[next][0] == '-'; ++next) {
        if (std::strcmp(argv[next], "--report") == 0) {
            std::printf("pidfd_open %s\nSIGCHLD %s\n", pidfdOpenRefused() ? "refused" : "works",
                        sigchldIgnored() ? "ignored" : "default");
            return 0;
        }
        if (std::strcmp(argv[next], "--ignore-sigchld") == 0) {
            ::signal(SIGCHLD, SIG_IGN);
        } else if (std::strcmp(argv[next], "--refuse-pidfd") == 0) {
            if (!refusePidfdOpen() || !pidfdOpenRefused()) {
                std::fprintf(stderr, "child_signal_launcher: cannot refuse pidfd_open: %s\n", std::strerror(errno));
                return 125;
            }
        } else {
            std::fprintf(stderr, "child_signal_launcher: unknown option %s\n", argv[next]);
            return 125;
        }
    }
    if (next == argc) {
        std::fprintf(stderr, "child_signal_launcher: no program to start\n");
        return 125;
    }
    ::execvp(argv[next], argv + next);
    std::fprintf(stderr, "child_signal_launcher: cannot start %s: %s\n", argv[next], std::strerror(errno));
    return 127;
}

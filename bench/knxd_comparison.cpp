// knxd and the library side by side on the simulated transceiver, one after
// the other in one run, each on a simulator of its own:
// - send latency from the call to the host's acknowledgement of the
//   L_Data.con (median, 99th percentile), one send at a time;
// - CPU per request, sends back to back;
// - received frames, back to back (the transceiver waits for each
//   acknowledgement and repeats an unacknowledged frame): CPU per frame,
//   delivered, lost, frames per second, and the same with a handler that
//   sleeps 1 ms per frame;
// - an open, idle line: wake-ups and CPU of the threads per second.
// Each figure is printed for both, with the ratio library / knxd.
//
// knxd is Debian's knxd (scripts/install-deps.sh) with its ft12cemi driver
// on the simulator's pty and a client on its local socket (a group socket:
// group writes out, group telegrams in); its CPU is the daemon's threads and
// the client's thread. The library runs as the gateway uses it: its Java
// proxy in a Java VM inside this process (SerialPortProxy.send, onRxPacket
// through java/bench/BenchRxListener); its CPU is its own threads (Rx,
// Notification and the rest of the kit's) and the calling thread.
// Thread CPU and wake-ups come from /proc/<pid>/task/*/schedstat.
//
// Run by hand: bench_knxd_comparison [sends] [frames] [idle seconds]
// [knxd|library] (the last to measure one side alone, for a profiler). It is
// a benchmark, not a test: it asserts nothing.
#include "support/SimTransceiver.h"

#include <jni.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <limits.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// --- clocks and thread figures -------------------------------------------------

double monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct TaskFigures {
  double cpuSeconds = 0;
  long long wakeups = 0;  // times the tasks were scheduled in
};

std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Sums schedstat over the process's tasks whose name passes the filter; the
// main thread (task id = process id) counts only with `withMain`.
TaskFigures tasks(pid_t pid, const std::function<bool(const std::string&)>& wanted, bool withMain) {
  TaskFigures out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' || (!withMain && std::to_string(pid) == e->d_name)) continue;
    const std::string base = dir + "/" + e->d_name;
    if (!wanted(readFirstLine(base + "/comm"))) continue;
    unsigned long long run = 0, wait = 0, slices = 0;
    if (std::sscanf(readFirstLine(base + "/schedstat").c_str(), "%llu %llu %llu", &run, &wait, &slices) == 3) {
      out.cpuSeconds += run / 1e9;
      out.wakeups += static_cast<long long>(slices);
    }
  }
  closedir(d);
  return out;
}

// The kit names its threads; threads the library starts without a name
// (the radio-traffic monitor's) carry the program's name. The Java VM names
// all of its own.
bool libraryThread(const std::string& name) {
  static const std::set<std::string> kit = {"Rx", "Tx", "Notification", "CommMode"};
  static const std::string program = readFirstLine("/proc/self/comm");
  return kit.count(name) > 0 || name == program;
}

bool anyThread(const std::string&) { return true; }

// The calling (main) thread of this process.
TaskFigures mainThread() {
  TaskFigures out;
  unsigned long long run = 0, wait = 0, slices = 0;
  const std::string path = "/proc/self/task/" + std::to_string(::getpid()) + "/schedstat";
  if (std::sscanf(readFirstLine(path).c_str(), "%llu %llu %llu", &run, &wait, &slices) == 3) {
    out.cpuSeconds = run / 1e9;
    out.wakeups = static_cast<long long>(slices);
  }
  return out;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

// The library's Rx and Notification threads, to split a figure per thread.
struct KitThreads {
  TaskFigures rx, notification;
};

KitThreads kitThreads(pid_t self) {
  return {tasks(self, [](const std::string& n) { return n == "Rx"; }, false),
          tasks(self, [](const std::string& n) { return n == "Notification"; }, false)};
}

// Wake-ups and CPU of the Rx and Notification threads per unit since `before`.
std::string kitSplit(pid_t self, const KitThreads& before, long units) {
  const KitThreads now = kitThreads(self);
  const double n = static_cast<double>(std::max(1L, units));
  char text[160];
  std::snprintf(text, sizeof text, "Rx %.2f wake-ups %.1f us, Notification %.2f wake-ups %.1f us",
                (now.rx.wakeups - before.rx.wakeups) / n, (now.rx.cpuSeconds - before.rx.cpuSeconds) / n * 1e6,
                (now.notification.wakeups - before.notification.wakeups) / n,
                (now.notification.cpuSeconds - before.notification.cpuSeconds) / n * 1e6);
  return text;
}

// --- the figures of one system --------------------------------------------------

struct Burst {
  long offered = 0, delivered = 0, outOfOrder = 0, repeats = 0, givenUp = 0;
  double framesPerSecond = NAN;
  double cpuPerFrameUs = NAN;
};

struct Figures {
  double latencyMedianUs = NAN, latencyP99Us = NAN;
  double cpuPerRequestUs = NAN;
  double wakeupsPerRequest = NAN;
  Burst burst, slowBurst;
  double idleWakeupsPerSecond = NAN, idleCpuMsPerSecond = NAN;
};

struct Settings {
  int sends = 500;
  int frames = 10000;
  double idleSeconds = 30;
};

// Before the idle figures: the radio-traffic level drains in at most three
// checks of 2 s after the bursts.
const int kSettleSeconds = 7;

const char* const kGroupWriteApdu = "00 81";
const unsigned short kGroup111 = 0x0901;
// L_Data.req of A_GroupValue_Write 1 to 1/1/1, as the library's callers send it.
const char* const kGroupWriteReq = "11 00 BC E0 00 00 09 01 01 00 81";

double simT0(simtest::SimTransceiver& sim) { return sim.call("{\"cmd\":\"clock\"}")->getValue<double>("t0"); }

// The host's acknowledgement of the L_Data.con that follows a send.
double conAcknowledgedAt(simtest::SimTransceiver& sim, double t0, std::size_t since) {
  std::vector<simtest::SimFrame> acks = sim.waitFrames("host", "ack", "", 1, 5.0, since);
  return t0 + acks.front().t;
}

// One send's latency and its three stretches, from the simulator's records:
// call to the request on the line (the host's side), request to the
// L_Data.con on the line (the transceiver), L_Data.con to its
// acknowledgement (the host's receive path).
struct LatencySplit {
  std::vector<double> total, toLine, transceiver, back;
  void add(simtest::SimTransceiver& sim, double t0, std::size_t since, double call) {
    const double request = t0 + sim.waitFrames("host", "data", "", 1, 5.0, since).front().t;
    const double con = t0 + sim.waitFrames("sim", "data", "", 1, 5.0, since).front().t;
    const double acked = conAcknowledgedAt(sim, t0, since);
    total.push_back((acked - call) * 1e6);
    toLine.push_back((request - call) * 1e6);
    transceiver.push_back((con - request) * 1e6);
    back.push_back((acked - con) * 1e6);
  }
  std::string describe() const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "median / p99 us: to the line %.0f / %.0f, transceiver %.0f / %.0f, L_Data.con to its "
                  "acknowledgement %.0f / %.0f",
                  percentile(toLine, 0.5), percentile(toLine, 0.99), percentile(transceiver, 0.5),
                  percentile(transceiver, 0.99), percentile(back, 0.5), percentile(back, 0.99));
    return text;
  }
};

// Latency, one send at a time (the first 50 warm up); false when a send failed.
bool measureLatency(simtest::SimTransceiver& sim, double t0, int sends, const char* who, Figures& f,
                    const std::function<bool()>& sendOne) {
  LatencySplit latencies;
  for (int i = 0; i < sends + 50; ++i) {
    const std::size_t mark = sim.mark();
    const double call = monotonicNow();
    if (!sendOne()) return false;
    if (i >= 50) {
      latencies.add(sim, t0, mark, call);
    } else {
      conAcknowledgedAt(sim, t0, mark);
    }
  }
  f.latencyMedianUs = percentile(latencies.total, 0.5);
  f.latencyP99Us = percentile(latencies.total, 0.99);
  std::printf("%s, send latency %s\n", who, latencies.describe().c_str());
  return true;
}

Burst streamCounters(simtest::SimTransceiver& sim, double timeoutS) {
  Poco::JSON::Object::Ptr s =
      sim.call("{\"cmd\":\"stream_wait\",\"timeout\":" + std::to_string(timeoutS) + "}", timeoutS + 10);
  Burst b;
  b.offered = s->getValue<long>("sent");
  b.repeats = s->getValue<long>("repeats");
  b.givenUp = s->getValue<long>("given_up_stream");
  return b;
}

void startStream(simtest::SimTransceiver& sim, int count) {
  sim.call("{\"cmd\":\"stream\",\"count\":" + std::to_string(count) + "}");
}

// --- knxd -------------------------------------------------------------------------

class Knxd {
 public:
  Knxd(const std::string& device, const std::string& socketPath) : m_socketPath(socketPath) {
    ::unlink(socketPath.c_str());
    m_pid = ::fork();
    if (m_pid == 0) {
      const std::string bus = "ft12cemi:" + device;
      ::execlp("knxd", "knxd", "-e", "1.1.254", "-E", "1.1.100:8", "-u", socketPath.c_str(), "-f", "2", "-b",
               bus.c_str(), static_cast<char*>(nullptr));
      std::perror("knxd");
      ::_exit(127);
    }
  }
  ~Knxd() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    ::unlink(m_socketPath.c_str());
  }
  pid_t pid() const { return m_pid; }

  // Connects to knxd's local socket and opens a group socket.
  bool connect() {
    for (int i = 0; i < 100; ++i) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", m_socketPath.c_str());
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        m_fd = fd;
        // EIB_OPEN_GROUPCON (0x0026), not write-only.
        if (!sendMessage({0x00, 0x26, 0x00, 0x00, 0x00})) return false;
        std::vector<unsigned char> answer;
        return readMessage(answer, 5000) && answer.size() >= 2 && answer[1] == 0x26;
      }
      ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // EIB_GROUP_PACKET (0x0027): destination and APDU.
  bool sendGroup(unsigned short destination, const simtest::Bytes& apdu) {
    std::vector<unsigned char> m = {0x00, 0x27, static_cast<unsigned char>(destination >> 8),
                                    static_cast<unsigned char>(destination & 0xFF)};
    m.insert(m.end(), apdu.begin(), apdu.end());
    return sendMessage(m);
  }
  // One message (type first); false on a time-out or a closed socket.
  bool readMessage(std::vector<unsigned char>& out, int timeoutMs) {
    unsigned char head[2];
    if (!readExactly(head, 2, timeoutMs)) return false;
    out.resize((head[0] << 8) | head[1]);
    return out.empty() || readExactly(out.data(), out.size(), timeoutMs);
  }

 private:
  bool sendMessage(const std::vector<unsigned char>& body) {
    std::vector<unsigned char> m = {static_cast<unsigned char>(body.size() >> 8),
                                    static_cast<unsigned char>(body.size() & 0xFF)};
    m.insert(m.end(), body.begin(), body.end());
    return ::write(m_fd, m.data(), m.size()) == static_cast<ssize_t>(m.size());
  }
  bool readExactly(unsigned char* p, std::size_t n, int timeoutMs) {
    while (n > 0) {
      pollfd pf{m_fd, POLLIN, 0};
      if (::poll(&pf, 1, timeoutMs) <= 0) return false;
      const ssize_t r = ::read(m_fd, p, n);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

  std::string m_socketPath;
  pid_t m_pid = -1;
  int m_fd = -1;
};

Figures measureKnxd(const Settings& set, const std::string& workDir) {
  Figures f;
  simtest::SimTransceiver sim;
  sim.ldataConDefault("positive", 0);
  Knxd knxd(sim.slavePath(), workDir + "/knxd.sock");
  if (!knxd.connect()) {
    std::fprintf(stderr, "knxd: no connection to its socket (is Debian's knxd installed?)\n");
    return f;
  }
  // knxd has written the communication mode: the line is up.
  sim.waitFrames("host", "data", "F6", 1, 10.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double t0 = simT0(sim);
  const simtest::Bytes apdu = simtest::hexBytes(kGroupWriteApdu);

  // Latency, one send at a time.
  measureLatency(sim, t0, set.sends, "knxd", f, [&] { return knxd.sendGroup(kGroup111, apdu); });

  // CPU per request, back to back.
  {
    const std::size_t mark = sim.mark();
    const TaskFigures d0 = tasks(knxd.pid(), anyThread, true);
    const TaskFigures m0 = mainThread();
    const double c0 = threadCpuSeconds();
    for (int i = 0; i < set.sends; ++i) knxd.sendGroup(kGroup111, apdu);
    const double client = threadCpuSeconds() - c0;
    const TaskFigures m1 = mainThread();
    sim.waitFrames("host", "ack", "", static_cast<std::size_t>(set.sends), 120.0, mark);
    const TaskFigures d1 = tasks(knxd.pid(), anyThread, true);
    f.cpuPerRequestUs = (d1.cpuSeconds - d0.cpuSeconds + client) / set.sends * 1e6;
    f.wakeupsPerRequest = static_cast<double>(d1.wakeups - d0.wakeups + m1.wakeups - m0.wakeups) / set.sends;
  }

  // Received frames, with a fast and with a slow client.
  for (int slow = 0; slow < 2; ++slow) {
    Burst& b = slow ? f.slowBurst : f.burst;
    std::atomic<long> count{0}, outOfOrder{0};
    std::atomic<bool> stop{false};
    double last = 0, clientCpu = 0;
    std::thread reader([&] {
      const double c0 = threadCpuSeconds();
      long next = 0;
      std::vector<unsigned char> m;
      while (!stop) {
        if (!knxd.readMessage(m, 200)) continue;
        if (m.size() < 12 || m[1] != 0x27) continue;  // type, source, destination, APDU with 4 numbered octets
        const std::size_t n = m.size();
        const long number = (static_cast<long>(m[n - 4]) << 24) | (m[n - 3] << 16) | (m[n - 2] << 8) | m[n - 1];
        const double now = monotonicNow();
        last = now;
        if (number != next) ++outOfOrder;
        next = number + 1;
        ++count;
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      clientCpu = threadCpuSeconds() - c0;
    });
    const TaskFigures d0 = tasks(knxd.pid(), anyThread, true);
    const double start = monotonicNow();
    startStream(sim, set.frames);
    b = streamCounters(sim, 600);
    long seen = -1;
    while (count != seen || count < b.offered - b.givenUp) {  // until it stops growing
      seen = count;
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (count == b.offered) break;
    }
    const TaskFigures d1 = tasks(knxd.pid(), anyThread, true);
    stop = true;
    reader.join();
    b.delivered = count;
    b.outOfOrder = outOfOrder;
    b.framesPerSecond = count / (last - start);
    b.cpuPerFrameUs = (d1.cpuSeconds - d0.cpuSeconds + clientCpu) / std::max(1L, b.delivered) * 1e6;
  }

  // Idle, once what the bursts left behind has settled.
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const TaskFigures i0 = tasks(knxd.pid(), anyThread, true);
  std::this_thread::sleep_for(std::chrono::duration<double>(set.idleSeconds));
  const TaskFigures i1 = tasks(knxd.pid(), anyThread, true);
  f.idleWakeupsPerSecond = (i1.wakeups - i0.wakeups) / set.idleSeconds;
  f.idleCpuMsPerSecond = (i1.cpuSeconds - i0.cpuSeconds) * 1e3 / set.idleSeconds;
  return f;
}

// --- the library through its Java proxy ------------------------------------------

const char* const kProxyClass = "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/SerialPortProxy";

std::string executableDir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string s(buf);
  return s.substr(0, s.rfind('/'));
}

JNIEnv* startJvm(const std::string& buildDir) {
  const char* home = std::getenv("JAVA_HOME");
  const std::string lib =
      std::string(home != nullptr ? home : "/usr/lib/jvm/java-17-openjdk-amd64") + "/lib/server/libjvm.so";
  void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) return nullptr;
  using Create = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<Create>(dlsym(handle, "JNI_CreateJavaVM"));
  if (create == nullptr) return nullptr;
  std::string classPath = "-Djava.class.path=" + buildDir + "/vostrel.jar:" + buildDir + "/vostrel-bench.jar";
  std::string libraryPath = "-Djava.library.path=" + buildDir;
  JavaVMOption options[3];
  options[0].optionString = const_cast<char*>(classPath.c_str());
  options[1].optionString = const_cast<char*>(libraryPath.c_str());
  options[2].optionString = const_cast<char*>("-Xrs");
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_8;
  args.nOptions = 3;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
  return env;
}

bool failed(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  std::fprintf(stderr, "library: %s failed:\n", what);
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

// CPU of one attach and one detach of a thread the Java VM does not know,
// as every Java callback from a kit thread makes them.
double attachDetachCpuUs(JNIEnv* env, int rounds) {
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) return NAN;
  double perRound = NAN;
  std::thread([&] {
    const double c0 = threadCpuSeconds();
    for (int i = 0; i < rounds; ++i) {
      void* threadEnv = nullptr;
      if (vm->AttachCurrentThread(&threadEnv, nullptr) != JNI_OK) return;
      vm->DetachCurrentThread();
    }
    perRound = (threadCpuSeconds() - c0) / rounds * 1e6;
  }).join();
  return perRound;
}

Figures measureLibrary(const Settings& set, JNIEnv* env) {
  Figures f;
  simtest::SimTransceiver sim;
  sim.ldataConDefault("positive", 0);
  jclass proxyClass = env->FindClass(kProxyClass);
  jclass listenerClass = env->FindClass("BenchRxListener");
  if (proxyClass == nullptr || listenerClass == nullptr) {
    failed(env, "loading the proxy and listener classes");
    return f;
  }
  jobject proxy = env->NewObject(proxyClass, env->GetMethodID(proxyClass, "<init>", "()V"));
  env->CallVoidMethod(proxy, env->GetMethodID(proxyClass, "createInstance", "(I)V"), 3);
  if (failed(env, "createInstance")) return f;
  const jlong h = env->CallLongMethod(proxy, env->GetMethodID(proxyClass, "getHandle", "()J"));
  jstring device = env->NewStringUTF(sim.slavePath().c_str());
  env->CallVoidMethod(proxy, env->GetMethodID(proxyClass, "open", "(JLjava/lang/String;)V"), h, device);
  if (failed(env, "open")) return f;
  const jmethodID send = env->GetMethodID(proxyClass, "send", "(J[B)V");
  const simtest::Bytes req = simtest::hexBytes(kGroupWriteReq);
  jbyteArray telegram = env->NewByteArray(static_cast<jsize>(req.size()));
  env->SetByteArrayRegion(telegram, 0, static_cast<jsize>(req.size()), reinterpret_cast<const jbyte*>(req.data()));
  const double t0 = simT0(sim);
  const pid_t self = ::getpid();

  // Latency, one send at a time.
  if (!measureLatency(sim, t0, set.sends, "library", f, [&] {
        env->CallVoidMethod(proxy, send, h, telegram);
        return !failed(env, "send");
      })) {
    return f;
  }

  // CPU per request, back to back.
  {
    const KitThreads k0 = kitThreads(self);
    const TaskFigures d0 = tasks(self, libraryThread, false);
    const TaskFigures m0 = mainThread();
    const double c0 = threadCpuSeconds();
    for (int i = 0; i < set.sends; ++i) {
      env->CallVoidMethod(proxy, send, h, telegram);
      if (failed(env, "send")) return f;
    }
    const double caller = threadCpuSeconds() - c0;
    const TaskFigures m1 = mainThread();
    const TaskFigures d1 = tasks(self, libraryThread, false);
    f.cpuPerRequestUs = (d1.cpuSeconds - d0.cpuSeconds + caller) / set.sends * 1e6;
    std::printf("library, per request: caller %.2f wake-ups %.1f us, %s\n",
                static_cast<double>(m1.wakeups - m0.wakeups) / set.sends, caller / set.sends * 1e6,
                kitSplit(self, k0, set.sends).c_str());
    f.wakeupsPerRequest = static_cast<double>(d1.wakeups - d0.wakeups + m1.wakeups - m0.wakeups) / set.sends;
  }

  // Received frames, with a listener that returns at once and one that sleeps 1 ms.
  env->CallVoidMethod(proxy, env->GetMethodID(proxyClass, "connectPacketSignalRx", "(J)V"), h);
  if (failed(env, "connectPacketSignalRx")) return f;
  const jmethodID addListener = env->GetMethodID(
      proxyClass, "addListener",
      "(Lcom/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/SerialPortProxy$Listener;)V");
  const jmethodID removeListener = env->GetMethodID(
      proxyClass, "removeListener",
      "(Lcom/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/SerialPortProxy$Listener;)V");
  const jmethodID count = env->GetMethodID(listenerClass, "count", "()I");
  for (int slow = 0; slow < 2; ++slow) {
    Burst& b = slow ? f.slowBurst : f.burst;
    jobject listener = env->NewObject(listenerClass, env->GetMethodID(listenerClass, "<init>", "(J)V"),
                                      static_cast<jlong>(slow ? 1 : 0));
    env->CallVoidMethod(proxy, addListener, listener);
    const KitThreads k0 = kitThreads(self);
    const TaskFigures d0 = tasks(self, libraryThread, false);
    const double start = monotonicNow();
    startStream(sim, set.frames);
    b = streamCounters(sim, 600);
    long seen = -1;
    long now = 0;
    while ((now = env->CallIntMethod(listener, count)) != seen) {
      seen = now;
      if (now == b.offered) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    const TaskFigures d1 = tasks(self, libraryThread, false);
    b.delivered = now;
    b.outOfOrder = env->CallIntMethod(listener, env->GetMethodID(listenerClass, "outOfOrder", "()I"));
    // System.nanoTime counts on CLOCK_MONOTONIC, like monotonicNow.
    const double last = env->CallLongMethod(listener, env->GetMethodID(listenerClass, "lastNanos", "()J")) / 1e9;
    b.framesPerSecond = now / (last - start);
    b.cpuPerFrameUs = (d1.cpuSeconds - d0.cpuSeconds) / std::max(1L, b.delivered) * 1e6;
    std::printf("library, per frame%s: %s\n", slow ? " (handler sleeps 1 ms)" : "",
                kitSplit(self, k0, b.delivered).c_str());
    env->CallVoidMethod(proxy, removeListener, listener);
    env->DeleteLocalRef(listener);
  }

  // Idle.
  std::string names;
  tasks(self, [&](const std::string& name) {
    if (libraryThread(name)) names += " " + name;
    return false;
  }, false);
  std::printf("library threads:%s\n", names.c_str());
  // The traffic level falls back to 0 within three checks (6 s) after the bursts.
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const TaskFigures i0 = tasks(self, libraryThread, false);
  std::this_thread::sleep_for(std::chrono::duration<double>(set.idleSeconds));
  const TaskFigures i1 = tasks(self, libraryThread, false);
  f.idleWakeupsPerSecond = (i1.wakeups - i0.wakeups) / set.idleSeconds;
  f.idleCpuMsPerSecond = (i1.cpuSeconds - i0.cpuSeconds) * 1e3 / set.idleSeconds;

  std::printf("library, one attach and detach of a kit thread (each Java callback): %.1f us CPU\n",
              attachDetachCpuUs(env, 2000));
  env->CallVoidMethod(proxy, env->GetMethodID(proxyClass, "close", "(J)V"), h);
  failed(env, "close");
  env->CallVoidMethod(proxy, env->GetMethodID(proxyClass, "destroyInstance", "(J)V"), h);
  failed(env, "destroyInstance");
  return f;
}

// --- report ---------------------------------------------------------------------------

void row(const char* name, double knxd, double library, const char* unit) {
  const double ratio = knxd != 0 && !std::isnan(knxd) ? library / knxd : NAN;
  std::printf("%-52s %12.1f %12.1f %8.2f  %s\n", name, knxd, library, ratio, unit);
}

void burstRows(const char* what, const Burst& k, const Burst& l) {
  std::string n = std::string(what) + ": delivered";
  row(n.c_str(), k.delivered, l.delivered, "frames");
  n = std::string(what) + ": lost (offered - delivered)";
  row(n.c_str(), k.offered - k.delivered, l.offered - l.delivered, "frames");
  n = std::string(what) + ": repeated by the transceiver";
  row(n.c_str(), k.repeats, l.repeats, "frames");
  n = std::string(what) + ": out of order or twice";
  row(n.c_str(), k.outOfOrder, l.outOfOrder, "frames");
  n = std::string(what) + ": rate";
  row(n.c_str(), k.framesPerSecond, l.framesPerSecond, "frames/s");
  n = std::string(what) + ": CPU per frame";
  row(n.c_str(), k.cpuPerFrameUs, l.cpuPerFrameUs, "us");
}

}  // namespace

int main(int argc, char** argv) {
  Settings set;
  if (argc > 1) set.sends = std::atoi(argv[1]);
  if (argc > 2) set.frames = std::atoi(argv[2]);
  if (argc > 3) set.idleSeconds = std::atof(argv[3]);
  const std::string only = argc > 4 ? argv[4] : "";
  // The library writes its log into ./log: work in a directory of our own.
  char pattern[] = "/tmp/knxd-comparison-XXXXXX";
  const char* work = ::mkdtemp(pattern);
  if (work == nullptr) return 1;
  const std::string buildDir = executableDir();
  ::mkdir((std::string(work) + "/log").c_str(), 0755);
  if (::chdir(work) != 0) return 1;

  std::printf("knxd and the library on the simulated transceiver: %d sends, %d frames per burst, %.0f s idle\n",
              set.sends, set.frames, set.idleSeconds);
  std::fflush(stdout);
  const Figures k = only == "library" ? Figures() : measureKnxd(set, work);
  Figures l;
  if (only != "knxd") {
    JNIEnv* env = startJvm(buildDir);
    if (env == nullptr) {
      std::fprintf(stderr, "no Java VM\n");
      return 1;
    }
    l = measureLibrary(set, env);
  }

  std::printf("\n%-52s %12s %12s %8s\n", "figure", "knxd", "library", "ratio");
  row("send latency to the L_Data.con's acknowledgement, median", k.latencyMedianUs, l.latencyMedianUs, "us");
  row("send latency, 99th percentile", k.latencyP99Us, l.latencyP99Us, "us");
  row("send latency, p99 / median", k.latencyP99Us / k.latencyMedianUs, l.latencyP99Us / l.latencyMedianUs, "");
  row("CPU per request, back to back", k.cpuPerRequestUs, l.cpuPerRequestUs, "us");
  row("thread wake-ups per request (daemon/library and caller)", k.wakeupsPerRequest, l.wakeupsPerRequest, "");
  burstRows("burst", k.burst, l.burst);  // rate: frames delivered / (last delivery - stream start)
  burstRows("burst, handler sleeps 1 ms", k.slowBurst, l.slowBurst);
  row("idle open line: wake-ups per second", k.idleWakeupsPerSecond, l.idleWakeupsPerSecond, "1/s");
  row("idle open line: CPU per second", k.idleCpuMsPerSecond, l.idleCpuMsPerSecond, "ms/s");
  std::fflush(stdout);
  // The Java VM is not destroyed: leave without running its tear-down.
  std::_Exit(0);
}

// The JNI core against a real Java VM: the JNI helper's conversions, lists
// and exceptions, the exported functions' ladder and handle checks, and the
// callback frame on a native thread.

#include "JvmFixture.h"
#include "ThreadProbe.h"

#include "vostrel/JavaCallback.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "zadode/utility/CallGate.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <jvmti.h>

#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using bridge_test::JvmTest;

// Collects the texts a logger writes.
class CaptureChannel : public Poco::Channel {
public:
    // Callback frames log from a native thread of their own while the test thread holds the
    // channel, so the list is guarded. The text alone is kept; source and priority are dropped, so
    // a test can check priority only through the level given to capture().
    void log(const Poco::Message& msg) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(msg.getText());
    }
    // Returns a copy and leaves the list as it is, so sizes and indices count from the capture()
    // call on: the callback test sees 1, then 3, then 5 lines.
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The AutoPtr takes over the reference that new creates, and the logger holds one of its own, so
// the channel outlives whichever lets go first. Poco levels grow with verbosity: 3 lets errors and
// worse through, 6 also warnings, notices and information. Nothing puts the logger's former
// channel or level back.
Poco::AutoPtr<CaptureChannel> capture(const std::string& logger, int level) {
    Poco::AutoPtr<CaptureChannel> channel(new CaptureChannel);
    Poco::Logger::get(logger).setChannel(channel);
    Poco::Logger::get(logger).setLevel(level);
    return channel;
}

// The three strings show up in different places below: the first inside the handle check texts,
// the second as the logger that gets a text which cannot be thrown, the third as the class of the
// Java exception, in the slash form that FindClass takes.
const vostrel::JniFamily kFamily{"TestJniAdapter", "vostrel.TestDispatcher", "java/lang/IllegalStateException"};

TEST_F(JvmTest, ByteArraysLongsAndListsConvertBothWays) {
    JniHelperFunctions helper;
    // The empty vector covers length 0. Java bytes are signed, so 0x80 and 0xFF are -128 and -1 on
    // the Java side and must come back as 128 and 255.
    for (const std::vector<unsigned char>& bytes : {std::vector<unsigned char>{}, {0x00, 0x7F, 0x80, 0xFF}}) {
        jbyteArray array = helper.CreateByteArrayAndConvertFromVector(env, bytes);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(env->GetArrayLength(array), static_cast<jsize>(bytes.size()));
        EXPECT_EQ(helper.ConvertByteArrayToVector(env, array), bytes);
        env->DeleteLocalRef(array);
    }
    // A null array reads as an empty vector, so a caller cannot tell it from an array of length 0.
    EXPECT_TRUE(helper.ConvertByteArrayToVector(env, nullptr).empty());

    // The value needs 45 bits. If it passed through a 32-bit integer on the way, 0x56789ABC would
    // come back.
    jobject boxed = helper.CreateJavaLangLong(env, 0x123456789ABCLL);
    ASSERT_NE(boxed, nullptr);
    jclass longClass = env->FindClass("java/lang/Long");
    EXPECT_EQ(env->CallLongMethod(boxed, env->GetMethodID(longClass, "longValue", "()J")), 0x123456789ABCLL);
    ASSERT_FALSE(env->ExceptionCheck());

    // Both variables are filled by CreateJavaUtilArrayList, which hands out the list class and its
    // add method together with the new list.
    jclass listClass = nullptr;
    jmethodID add = nullptr;
    jobject first = helper.CreateJavaUtilArrayList(env, listClass, add);
    ASSERT_NE(first, nullptr);
    jclass firstClass = listClass;
    jmethodID firstAdd = add;
    env->CallBooleanMethod(first, add, boxed);
    // Further JNI calls are not allowed while an exception is pending, and -Xcheck:jni also
    // expects a check after a Java method was called.
    ASSERT_FALSE(env->ExceptionCheck());
    jobject second = helper.CreateJavaUtilArrayList(env, listClass, add);
    EXPECT_EQ(listClass, firstClass) << "the class is looked up once";
    EXPECT_EQ(add, firstAdd);
    jmethodID size = env->GetMethodID(env->FindClass("java/util/ArrayList"), "size", "()I");
    // Sizes 1 and 0 show that the two lists are separate objects, although they share the cached
    // class and method id.
    EXPECT_EQ(env->CallIntMethod(first, size), 1);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(env->CallIntMethod(second, size), 0);
    ASSERT_FALSE(env->ExceptionCheck());

    // After Destroy the caches fill again.
    helper.Destroy(env);
    // The second call finds the caches already emptied and must cope with that.
    helper.Destroy(env);
    jobject third = helper.CreateJavaUtilArrayList(env, listClass, add);
    EXPECT_NE(third, nullptr);
    EXPECT_NE(helper.CreateJavaLangLong(env, -1), nullptr);
    helper.Destroy(env);
    EXPECT_EQ(takeException(), "");
}

// The release of a read array, intercepted through the VM's own JNI function
// table: before the release goes on, another writer changes the Java array,
// as a Java thread may while the library holds a copy of the elements.
const JNINativeInterface_* g_originalFunctions = nullptr;
std::atomic<int> g_releaseModes[3];  // 0, JNI_COMMIT, JNI_ABORT

// Stands in for ReleaseByteArrayElements. It calls through the saved table, because the same call
// through env would lead back here without end. The foreign byte goes in first: a release with
// mode 0 would then copy the stale elements back and turn 0x55 into 0x01 again, while JNI_ABORT
// drops them. The array needs at least one element.
void JNICALL releaseAfterForeignWrite(JNIEnv* env, jbyteArray array, jbyte* elements, jint mode) {
    const jbyte foreign = 0x55;
    g_originalFunctions->SetByteArrayRegion(env, array, 0, 1, &foreign);
    // The range check keeps an unexpected mode from indexing past the three counters.
    if (mode >= 0 && mode <= 2) ++g_releaseModes[mode];
    g_originalFunctions->ReleaseByteArrayElements(env, array, elements, mode);
}

TEST_F(JvmTest, ReadArraysAreNotCopiedBackOverJavasArray) {
    jvmtiEnv* jvmti = nullptr;
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2), JNI_OK);
    jniNativeInterface* table = nullptr;
    // The VM allocates this copy of its table. g_originalFunctions points into it, so it has to
    // live until the last call through the replacement function.
    ASSERT_EQ(jvmti->GetJNIFunctionTable(&table), JVMTI_ERROR_NONE);
    g_originalFunctions = table;
    jniNativeInterface patched = *table;
    patched.ReleaseByteArrayElements = releaseAfterForeignWrite;
    ASSERT_EQ(jvmti->SetJNIFunctionTable(&patched), JVMTI_ERROR_NONE);
    for (auto& m : g_releaseModes) m = 0;

    JniHelperFunctions helper;
    const std::vector<unsigned char> bytes{0x01, 0x02, 0x03};
    jbyteArray first = helper.CreateByteArrayAndConvertFromVector(env, bytes);
    // Two arrays, one for each way of reading: the helper's conversion and the scoped elements.
    jbyteArray second = helper.CreateByteArrayAndConvertFromVector(env, bytes);
    EXPECT_EQ(helper.ConvertByteArrayToVector(env, first), bytes);
    std::vector<unsigned char> read;
    {
        // The block ends the object's life while the replaced table is still in force, so its
        // release is counted too.
        vostrel::ScopedByteArrayElements elements(env, second);
        ASSERT_TRUE(elements.ok());
        read.assign(elements.data(), elements.data() + elements.size());
    }
    // The original table goes back before its memory is freed, as g_originalFunctions points into
    // that memory.
    jvmti->SetJNIFunctionTable(g_originalFunctions);
    jvmti->Deallocate(reinterpret_cast<unsigned char*>(table));

    EXPECT_EQ(read, bytes);
    // One JNI_ABORT release per reading. The zero below also covers the two creations, which ran
    // under the replaced table as well.
    EXPECT_EQ(g_releaseModes[JNI_ABORT], 2);
    EXPECT_EQ(g_releaseModes[0] + g_releaseModes[JNI_COMMIT], 0);
    for (jbyteArray array : {first, second}) {
        jbyte now[3];
        env->GetByteArrayRegion(array, 0, 3, now);
        EXPECT_EQ(now[0], 0x55) << "the foreign write stays";
        EXPECT_EQ(now[1], 0x02);
        env->DeleteLocalRef(array);
    }
    EXPECT_EQ(takeException(), "");
}

TEST_F(JvmTest, ThreadsSharingAHelperFillItsCachesOnce) {
    // Java threads and the signal thread share one helper: the first uses,
    // started together on a fresh helper, must fill each cache once, so every
    // thread is handed the same list class reference.
    JniHelperFunctions helper;
    constexpr int kThreads = 8;
    // A start line: a thread counts itself and then spins until all eight have arrived, so that
    // the first uses of the helper overlap as closely as possible.
    std::atomic<int> ready{0};
    // Sized before the threads start and written by one thread per slot, so no lock is needed; the
    // join comes before the reading.
    std::vector<jclass> classes(kThreads, nullptr);
    // One plain bool per thread: std::vector<bool> packs them into shared
    // words, and threads writing neighbouring bits lose each other's writes.
    std::array<bool, kThreads> made{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            JNIEnv* own = nullptr;
            // A JNIEnv belongs to one thread, so the fixture's env cannot be used here.
            const bool attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&own), nullptr) == JNI_OK;
            ready.fetch_add(1);  // counted even when not attached, so the others do not wait for ever
            while (ready.load() < kThreads) std::this_thread::yield();
            // The slot in made stays false, so a failed attach shows up as a failed expectation
            // after the join.
            if (!attached) return;
            jmethodID add = nullptr;
            jobject list = helper.CreateJavaUtilArrayList(own, classes[i], add);
            jobject boxed = helper.CreateJavaLangLong(own, i);
            made[i] = list != nullptr && boxed != nullptr && add != nullptr && !own->ExceptionCheck();
            if (list != nullptr) own->DeleteLocalRef(list);
            if (boxed != nullptr) own->DeleteLocalRef(boxed);
            vm->DetachCurrentThread();
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(made[i]);
        // Compares the reference values themselves, not the classes behind them: had two threads
        // both filled the cache, they could hold different references to the same class.
        EXPECT_EQ(classes[i], classes[0]);
    }
    // Runs after the joins, when no thread can still be using the cached references.
    helper.Destroy(env);
}

TEST_F(JvmTest, ExceptionsAreRaisedByNameOrLoggedWhenTheClassIsMissing) {
    // Level 6 lets the helper's line through and level 3 further down holds it back, so the line
    // is written at a priority between the two.
    auto log = capture("tarvolen.JniHelperFunctions", 6);
    JniHelperFunctions helper;
    helper.ThrowExceptionByName(env, "java/lang/IllegalArgumentException", "Nachricht");
    EXPECT_EQ(takeException(), "java.lang.IllegalArgumentException: Nachricht");
    EXPECT_TRUE(log->taken().empty());

    helper.ThrowExceptionByName(env, "com/example/Missing", "Nachricht");
    // rfind with position 0 tests for a prefix, so the wording the VM puts after the class name
    // does not matter.
    EXPECT_EQ(takeException().rfind("java.lang.NoClassDefFoundError", 0), 0u) << "only the lookup's own error";
    ASSERT_EQ(log->taken().size(), 1u);
    EXPECT_EQ(log->taken()[0],
              "ThrowExceptionByName: Bei der JNI-Funktion FindClass (com/example/Missing) ist eine Fehler aufgetreten.");

    // At the error level the line is not written.
    Poco::Logger::get("tarvolen.JniHelperFunctions").setLevel(3);
    helper.ThrowExceptionByName(env, "com/example/Missing", "Nachricht");
    takeException();
    EXPECT_EQ(log->taken().size(), 1u);
}

TEST_F(JvmTest, TheExportLadderTurnsEveryExceptionIntoTheFamilysJavaException) {
    auto log = capture(kFamily.dispatcherLogger, 3);
    struct Case {
        // std::function gives the lambdas, each of its own type, one common type to sit in the
        // table.
        std::function<jint()> body;
        std::string message;
    };
    // The first two carry their own what() text. The thrown int is no std::exception and has no
    // text to offer, so a fixed one takes its place.
    const std::vector<Case> cases{
        {[]() -> jint { throw std::out_of_range("Index außerhalb"); }, "sig: Index außerhalb"},
        {[]() -> jint { throw std::bad_alloc(); }, "sig: std::bad_alloc"},
        {[]() -> jint { throw 42; }, "sig: unexpected exception"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // The value returned after a failure depends on the result type: -1 for jint, a null
        // pointer for jstring and JNI_FALSE for jboolean below.
        EXPECT_EQ(vostrel::runExportLadder<jint>(env, kFamily, "sig", "place", c.body), -1);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Exception catched at place\n"), std::string::npos) << report;
        EXPECT_EQ(takeException(), "java.lang.IllegalStateException: " + c.message);
    }
    EXPECT_EQ(vostrel::runExportLadder<jstring>(env, kFamily, "sig", "place",
                                                []() -> jstring { throw std::runtime_error("x"); }),
              nullptr);
    EXPECT_EQ(takeException(), "java.lang.IllegalStateException: sig: x");

    // A pending Java exception is left as it is; the text goes to the log.
    env->ThrowNew(env->FindClass("java/lang/RuntimeException"), "first");
    testing::internal::CaptureStderr();
    vostrel::runExportLadder<void>(env, kFamily, "sig", "place", [] { throw std::runtime_error("second"); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(takeException(), "java.lang.RuntimeException: first");
    // One line in total: the four earlier runs raised their text as a Java exception and logged
    // nothing.
    ASSERT_EQ(log->taken().size(), 1u);
    EXPECT_EQ(log->taken()[0], "sig: second");

    // Handle checks.
    struct Adapter {};
    int calls = 0;
    // The second handle is not zero, but its low 32 bits are, so a check for 0 alone would let it
    // through. The exception of the first round is still pending in the second; HandleCheckTexts
    // takes them one by one to compare the texts.
    for (jlong handle : {jlong(0), jlong(1) << 32}) {
        EXPECT_EQ((vostrel::callAdapter<Adapter, jboolean>(env, handle, kFamily, "sig", "place",
                                                           [&](Adapter&) -> jboolean { ++calls; return JNI_TRUE; })),
                  JNI_FALSE);
    }
    EXPECT_EQ(calls, 0);
    (void)takeException();
}

TEST_F(JvmTest, HandleCheckTexts) {
    struct Adapter {};
    // A zero handle is reported with its value, a non-zero one without an instance behind it gets
    // the other text.
    vostrel::callAdapter<Adapter, void>(env, 0, kFamily, "sig", "place", [](Adapter&) {});
    EXPECT_EQ(takeException(),
              "java.lang.IllegalStateException: sig: Übergebene Referenz auf den TestJniAdapter ist ungültig (ref = 0).");
    vostrel::callAdapter<Adapter, void>(env, jlong(1) << 32, kFamily, "sig", "place", [](Adapter&) {});
    EXPECT_EQ(takeException(), "java.lang.IllegalStateException: sig: Keine gültige TestJniAdapter-Instanz vorhanden.");
}

// Runs one callback frame on a new native thread and reports whether the
// thread was attached afterwards.
bool callFromNativeThread(JavaVM* vm, jobject target, std::atomic<jmethodID>& id, const vostrel::CallbackTexts& texts) {
    // Written by the new thread and read after join(), which orders the two, so a plain bool is
    // enough.
    bool attachedAfter = true;
    std::thread t([&] {
        {
            // The frame has a block of its own, so it is destroyed before the thread asks whether
            // it is still attached.
            vostrel::JavaCallbackFrame frame(texts);
            frame.run([&](vostrel::JavaCallbackFrame& f) {
                f.enter(vm, target, id);
                f.callVoid();
            });
        }
        JNIEnv* env = nullptr;
        // Asks the fixture's VM and not the parameter, which is null in one of the cases. GetEnv
        // does not attach a thread; it fails when the thread is not attached.
        attachedAfter = JvmTest::runningVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) == JNI_OK;
    });
    t.join();
    return attachedAfter;
}

TEST_F(JvmTest, CallbackFrameAttachesCallsClearsAndDetaches) {
    auto log = capture("vostrel.TestJniAdapter", 3);
    jclass objectClass = env->FindClass("java/lang/Object");
    // A global reference, because the callbacks run on other threads and a local one is valid just
    // in the thread that made it.
    jobject target = env->NewGlobalRef(env->NewObject(objectClass, env->GetMethodID(objectClass, "<init>", "()V")));

    // notify() without the monitor throws: logged, described and cleared.
    const vostrel::CallbackTexts notifyTexts{"vostrel.TestJniAdapter", "TestProxy", "notify", "()V", "void T::cb()", "cb"};
    // Every Java object has notify() with the signature ()V, so a plain Object serves as a target
    // whose callback is sure to throw.
    std::atomic<jmethodID> notifyId{nullptr};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(callFromNativeThread(vm, target, notifyId, notifyTexts)) << "detached again";
    const std::string described = testing::internal::GetCapturedStderr();
    EXPECT_NE(described.find("IllegalMonitorStateException"), std::string::npos) << described;
    // The lookup succeeded even though the call threw, so the id is kept.
    EXPECT_NE(notifyId.load(), nullptr) << "the method id is cached";
    ASSERT_EQ(log->taken().size(), 1u);
    EXPECT_EQ(log->taken()[0], "void T::cb(): Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");

    // A missing method: one line per call, looked up again next time.
    const vostrel::CallbackTexts missingTexts{"vostrel.TestJniAdapter", "TestProxy", "onNothing", "()V", "void T::cb()", "cb"};
    std::atomic<jmethodID> missingId{nullptr};
    EXPECT_FALSE(callFromNativeThread(vm, target, missingId, missingTexts));
    EXPECT_FALSE(callFromNativeThread(vm, target, missingId, missingTexts));
    EXPECT_EQ(missingId.load(), nullptr);
    // One line from notify() and one for each of the two failed lookups.
    ASSERT_EQ(log->taken().size(), 3u);
    EXPECT_EQ(log->taken()[1], "void T::cb(): Null pointer: Das Ermitteln der Methoden-ID (onNothing) der "
                               "Java-Klasse-TestProxy ist fehlgeschlagen.");

    // No VM, no proxy reference.
    EXPECT_FALSE(callFromNativeThread(nullptr, target, notifyId, notifyTexts));
    // notifyId is filled by now, so these two cases fail on the missing VM and the missing
    // reference, not on the method lookup.
    EXPECT_FALSE(callFromNativeThread(vm, nullptr, notifyId, notifyTexts));
    ASSERT_EQ(log->taken().size(), 5u);
    EXPECT_EQ(log->taken()[3], "void T::cb(): Null pointer: Keine gültige JavaVM-Instanz vorhanden.");
    EXPECT_EQ(log->taken()[4], "void T::cb(): Null pointer: Keine gültige (Java) TestProxy-Instanz vorhanden.");

    // On a thread attached already the frame uses it and leaves it attached.
    {
        vostrel::JavaCallbackFrame frame(notifyTexts);
        frame.run([&](vostrel::JavaCallbackFrame& f) {
            // The same env as the fixture's shows that the frame took over the existing
            // attachment. Were the thread detached afterwards, the fixture's env would be unusable
            // for the rest of the test.
            EXPECT_EQ(f.enter(vm, target, notifyId), env);
        });
    }
    JNIEnv* again = nullptr;
    EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&again), JNI_VERSION_1_2), JNI_OK);
    env->DeleteGlobalRef(target);
}

TEST(CallGate, CloseWaitsForOtherThreadsButNotForItsOwn) {
    zadode::utility::CallGate gate;
    // close() shuts the gate without waiting and tells whether the calling thread holds a pass:
    // false here, true inside the block below.
    EXPECT_FALSE(gate.close());  // no pass held by this thread
    EXPECT_TRUE(gate.isClosed());
    gate.open();
    {
        zadode::utility::CallGate::Pass own = gate.enter();
        ASSERT_TRUE(own);
        // A second pass on the same thread, taken while the first is held. Both have to be given
        // back before the thread counts as outside.
        zadode::utility::CallGate::Pass nested(gate);
        EXPECT_TRUE(gate.heldByCurrentThread());
        gate.closeAndWait();  // returns although this thread holds passes
        EXPECT_TRUE(gate.close());
        // A closed gate refuses new entries, even from a thread that already holds passes.
        EXPECT_FALSE(gate.enter());
    }
    EXPECT_FALSE(gate.heldByCurrentThread());
    gate.waitForAll();
    // closeAndWait() left the gate closed; it must be open again for the other thread to get its
    // pass.
    gate.open();
    std::atomic<bool> inside{false}, release{false}, closed{false};
    std::thread other([&] {
        zadode::utility::CallGate::Pass pass(gate);
        // Set after the pass is taken, so the closer starts when there is a pass to wait for.
        inside = true;
        while (!release) std::this_thread::yield();
    });
    while (!inside) std::this_thread::yield();
    // 0 means that the closer has not yet published its thread id.
    std::atomic<long> closerThread{0};
    std::thread closer([&] {
        closerThread = thread_probe::currentThreadId();
        gate.closeAndWait();
        closed = true;
    });
    // The pass is given up only once the closer sleeps in its wait, or has
    // returned, which it must not do while another thread holds a pass.
    while (closerThread == 0) std::this_thread::yield();
    while (!closed && !thread_probe::blockedInFutex(closerThread)) std::this_thread::yield();
    // An expectation that goes on after a failure: returning here would destroy two threads not
    // yet joined and end the process.
    EXPECT_FALSE(closed) << "closeAndWait waits for the pass of another thread";
    // The other thread has to leave first, as the closer's wait ends with that pass; joining the
    // closer before this would hang.
    release = true;
    other.join();
    closer.join();
    EXPECT_TRUE(closed);
}

}  // namespace

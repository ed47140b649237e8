// Image paths that are no regular file: the bridge's check and the reader
// refuse them at once, a FIFO without a writer included.
#include "updateClient/CSrecords.h"
#include "updateClient/ImageFile.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A FIFO with a writer that serves every reader: whoever opens it for reading
// (and would wait for a writer) gets a valid one-area image. An open that
// waits for a writer therefore returns and reads an image instead of hanging
// the test, and the test sees the image read where a refusal was due.
class ServedFifo {
public:
    ServedFifo()
        : path("/tmp/update_fifo_" + std::to_string(getpid()))
    {
        unlink(path.c_str());
        if (mkfifo(path.c_str(), 0600) != 0)
            std::abort();
        writer = std::thread([this] { serve(); });
    }
    ~ServedFifo()
    {
        stop = true;
        writer.join();
        unlink(path.c_str());
    }

    const std::string path;

private:
    void serve()
    {
        // A reader that has gone leaves EPIPE, not a signal for the test binary.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        static const char image[] = "S1040000AA51\nS9030000FC\n";
        while (!stop) {
            // Opens only while a reader has the FIFO open or waits in its open.
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            (void)!write(fd, image, sizeof image - 1);
            close(fd);
        }
    }

    std::atomic<bool> stop{false};
    std::thread writer;
};

TEST(ImageFile, OnlyARegularFileIsAnImageAndNothingElseBlocks)
{
    ServedFifo fifo;
    const std::string regular = "/tmp/update_image_" + std::to_string(getpid()) + ".s19";
    std::ofstream(regular) << "S1040000AA51\nS9030000FC\n";
    EXPECT_TRUE(imagefile::isRegularFile(regular));
    {
        srec::CSRecordDatei reader(regular);
        EXPECT_EQ(reader.getGesamtLaenge(), 1u);
    }
    unlink(regular.c_str());

    for (const std::string& path : {fifo.path, std::string("/dev/null"), std::string("/tmp"), regular}) {
        EXPECT_FALSE(imagefile::isRegularFile(path)) << path;
        try {
            srec::CSRecordDatei reader(path);
            ADD_FAILURE() << path << " was read as an image";
        } catch (const Poco::Exception& e) {
            EXPECT_EQ(e.message(), "Unable to open file : " + path);
        }
    }
}

} // namespace

/*
 * Checks the translation of console colour attributes into ANSI escape sequences, and writes to a
 * descriptor that is no terminal.
 */
#include "platform/posix/Terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace PosixTest
{
namespace
{
TEST(Terminal, ConsoleAttributesAsAnsiSequences)
{
    // The low four bits are the foreground, the high four the background. Red is bit 4 here but 1
    // in ANSI: 0x0C is bright (8) plus red (4), hence 90 + 1 = 91.
    const struct
    {
        uint16_t m_uAttributes;
        const char* m_szSequence;
    } Rows[] = {
        {0x07, "\x1b[0m"},
        {0x0C, "\x1b[0;91;40m"},  // bright red on black
        {0x01, "\x1b[0;34;40m"},  // blue
        {0x0E, "\x1b[0;93;40m"},  // yellow: red and green, bright
        {0x1F, "\x1b[0;97;44m"},  // bright white on blue
        {0xF0, "\x1b[0;30;107m"}, // black on bright white
    };
    for (const auto& Row : Rows)
        EXPECT_EQ(Platform::Posix::ColorSequence(Row.m_uAttributes), Row.m_szSequence) << Row.m_uAttributes;
}

TEST(Terminal, PipeIsNoTerminalAndGetsEveryByte)
{
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    EXPECT_FALSE(Platform::Posix::IsTerminal(Pipe[1]));
    // Nothing reads until the write returns, so the text must fit in the pipe's buffer.
    const std::string strText(3000, 'x');
    EXPECT_TRUE(Platform::Posix::WriteAll(Pipe[1], strText.data(), strText.size()));
    // The read loop below sees the end only once the write end is closed.
    close(Pipe[1]);
    std::string strRead;
    char Buffer[512];
    ssize_t Count = 0;
    while ((Count = read(Pipe[0], Buffer, sizeof(Buffer))) > 0)
        strRead.append(Buffer, static_cast<size_t>(Count));
    close(Pipe[0]);
    EXPECT_EQ(strRead, strText);
    EXPECT_FALSE(Platform::Posix::WriteAll(-1, "a", 1));
}
} // namespace
} // namespace PosixTest

#pragma once
// How a simulated TCP peer delivers its answer, scriptable per test: at once,
// late, in chunks, not at all, cut short, broken off with a reset, or without
// end.
#include <QByteArray>
#include <QPointer>
#include <QTcpSocket>

namespace sim {

struct ReplyScript {
    enum class Mode {
        Answer,         // send the answer (then close when closeAfter)
        Silent,         // read the request, never answer, never close
        CloseEmpty,     // close in order without a byte
        ResetMidReply,  // send part of the answer, then reset the connection
        Endless,        // send the answer over and over, never close
    };
    Mode mode = Mode::Answer;
    int replyDelayMs = 0;       // real milliseconds before the first byte
    int chunks = 1;             // the answer split into this many writes
    int chunkDelayMs = 0;       // real milliseconds between the writes
    int resetAfterBytes = -1;   // ResetMidReply: bytes sent first (-1: half the answer)
    bool closeAfter = true;     // close in order once everything is sent

    static ReplyScript silent() { ReplyScript s; s.mode = Mode::Silent; return s; }
    static ReplyScript closeEmpty() { ReplyScript s; s.mode = Mode::CloseEmpty; return s; }
    static ReplyScript resetMidReply(int afterBytes = -1)
    {
        ReplyScript s;
        s.mode = Mode::ResetMidReply;
        s.resetAfterBytes = afterBytes;
        return s;
    }
    // Endless: every chunkDelayMs, or as fast as the other side reads when 0.
    static ReplyScript endless(int delayMs = 0)
    {
        ReplyScript s;
        s.mode = Mode::Endless;
        s.chunkDelayMs = delayMs;
        return s;
    }
    static ReplyScript chunked(int chunks, int delayMs)
    {
        ReplyScript s;
        s.chunks = chunks;
        s.chunkDelayMs = delayMs;
        return s;
    }
};

// Sends `answer` on `socket` as the script says.
void deliverReply(QTcpSocket* socket, const QByteArray& answer, const ReplyScript& script);
// Breaks the connection off with a reset (RST) instead of an orderly close.
void resetConnection(QTcpSocket* socket);

} // namespace sim

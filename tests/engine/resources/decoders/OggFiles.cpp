/*
 * Builds a complete Ogg Vorbis file in memory from generated sine waves. The samples go through
 * the Vorbis analysis in chunks, the resulting packets enter an Ogg stream, and each finished page
 * is appended to the output. The three header packets must come first and the end of the input
 * must be signalled, or a decoder could not open the file or find its true length.
 */
#include "tests/engine/resources/decoders/OggFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace TestOgg
{
namespace
{

// Header and body lie in separate buffers owned by the stream, so both are copied before the next
// call on it.
void AppendPage(std::vector<uint8_t>& _Out, const ogg_page& _Page)
{
    _Out.insert(_Out.end(), _Page.header, _Page.header + _Page.header_len);
    _Out.insert(_Out.end(), _Page.body, _Page.body + _Page.body_len);
}
} // namespace

std::vector<uint8_t> EncodeSine(int _Channels, long _Rate, long _Frames, float _fAmplitude, int _iSerial)
{
    std::vector<uint8_t> Out;
    vorbis_info Info;
    vorbis_info_init(&Info);
    // A refused format gives an empty vector; at this point only Info needs clearing.
    if (vorbis_encode_init_vbr(&Info, _Channels, _Rate, 0.3f) != 0)
    {
        vorbis_info_clear(&Info);
        return Out;
    }
    vorbis_comment Comment;
    vorbis_comment_init(&Comment);
    vorbis_dsp_state Dsp;
    vorbis_analysis_init(&Dsp, &Info);
    vorbis_block Block;
    vorbis_block_init(&Dsp, &Block);
    ogg_stream_state Stream;
    ogg_stream_init(&Stream, _iSerial);

    ogg_packet Header, HeaderComment, HeaderCode;
    vorbis_analysis_headerout(&Dsp, &Comment, &Header, &HeaderComment, &HeaderCode);
    ogg_stream_packetin(&Stream, &Header);
    ogg_stream_packetin(&Stream, &HeaderComment);
    ogg_stream_packetin(&Stream, &HeaderCode);
    ogg_page Page;
    // Flushing forces the headers out now, so that audio starts on a page of its own.
    while (ogg_stream_flush(&Stream, &Page) != 0)
        AppendPage(Out, Page);

    auto Drain = [&] {
        ogg_packet Packet;
        while (vorbis_analysis_blockout(&Dsp, &Block) == 1)
        {
            // No packet is taken here, because the bitrate manager hands them out below.
            vorbis_analysis(&Block, nullptr);
            vorbis_bitrate_addblock(&Block);
            while (vorbis_bitrate_flushpacket(&Dsp, &Packet) == 1)
            {
                ogg_stream_packetin(&Stream, &Packet);
                while (ogg_stream_pageout_fill(&Stream, &Page, 1024) != 0)
                    AppendPage(Out, Page);
            }
        }
    };
    const long Step = 1024;
    for (long Frame = 0; Frame < _Frames; Frame += Step)
    {
        // The last chunk may be shorter: 11025 frames are ten chunks of 1024 and one of 785.
        const long Count = std::min(Step, _Frames - Frame);
        float** ppBuffer = vorbis_analysis_buffer(&Dsp, int(Count));
        for (int Channel = 0; Channel < _Channels; ++Channel)
            for (long i = 0; i < Count; ++i)
                ppBuffer[Channel][i] = _fAmplitude * std::sin(2.0 * M_PI * 440.0 * (Channel + 1) *
                                                               double(Frame + i) / double(_Rate));
        vorbis_analysis_wrote(&Dsp, int(Count));
        Drain();
    }
    // Zero samples mark the end of the input, which releases the remaining blocks.
    vorbis_analysis_wrote(&Dsp, 0);
    Drain();
    while (ogg_stream_flush(&Stream, &Page) != 0)
        AppendPage(Out, Page);

    ogg_stream_clear(&Stream);
    vorbis_block_clear(&Block);
    vorbis_dsp_clear(&Dsp);
    vorbis_comment_clear(&Comment);
    vorbis_info_clear(&Info);
    return Out;
}
} // namespace TestOgg

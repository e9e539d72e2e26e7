#pragma once
// Owns one zlib or libbz2 stream: initialised by the constructor, ended by the
// destructor when initialisation succeeded. Internal to the container library.

namespace dorvane::codecs {

template <typename Stream, int (*End)(Stream*)>
class TLibraryStream final {
public:
    // init(&stream) returns whether the library accepted the stream.
    template <typename Init>
    explicit TLibraryStream(Init init)
    {
        m_ready = init(&m_stream);
    }
    ~TLibraryStream()
    {
        if (m_ready)
            End(&m_stream);
    }
    TLibraryStream(const TLibraryStream&) = delete;
    TLibraryStream& operator=(const TLibraryStream&) = delete;

    bool Ready() const { return m_ready; }
    Stream& operator*() { return m_stream; }

private:
    Stream m_stream{};
    bool m_ready = false;
};

} // namespace dorvane::codecs

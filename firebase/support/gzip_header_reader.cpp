/*
 * Walks a gzip member header one byte at a time, so that a caller may feed it in pieces of any
 * size. The state, the pending optional fields and the extra-field length live in the object, so
 * `ReadMore` resumes where the last piece ended; `Reset` makes it ready for another header. In
 * each pass the first switch steps over absent fields without input and the second consumes a
 * byte. A field's flag is cleared once the field is fully read, so zero flags past the fixed bytes
 * mean a complete header.
 */
#include "firebase/support/gzip_header_reader.h"

#include "firebase/support/failed_check.h"

namespace firebase {
namespace {

constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
// Other bits of the flags byte are dropped: nothing would clear them, and the header would never
// count as complete. A flags byte of 0x09 is kept as 0x08, name only.
constexpr uint8_t kOptionalFlags = kFlagHeaderCrc | kFlagExtra | kFlagName | kFlagComment;

}  // namespace

void GzipHeaderReader::Reset() {
  state_ = kId1;
  flags_ = 0;
  extra_length_ = 0;
}

GzipHeaderReader::Status GzipHeaderReader::ReadMore(const uint8_t* inbuf, int inbuf_len,
                                                    const uint8_t** header_end) {
  if (inbuf_len < 0) {
    ReportFailedCheck("inbuf_len >= 0");
    inbuf_len = 0;
  }
  const uint8_t* pos = inbuf;
  const uint8_t* end = inbuf_len == 0 ? inbuf : inbuf + inbuf_len;
  // Each pass either consumes one byte or moves past a field that is absent; the loop stops
  // when the header is complete or the input runs out in a state that needs a byte.
  while (state_ != kDone) {
    switch (state_) {
      case kExtraLengthLow:
        if ((flags_ & kFlagExtra) == 0) {
          state_ = kFileName;
          continue;
        }
        break;
      case kExtra:
        // Tested before a byte is taken, so an empty extra field consumes no data, and a field
        // that ends exactly with the input still gets its flag cleared.
        if (extra_length_ == 0) {
          flags_ &= static_cast<uint8_t>(~kFlagExtra);
          state_ = kFileName;
          continue;
        }
        break;
      case kFileName:
        if ((flags_ & kFlagName) == 0) {
          state_ = kComment;
          continue;
        }
        break;
      case kComment:
        if ((flags_ & kFlagComment) == 0) {
          state_ = kHeaderCrc0;
          continue;
        }
        break;
      case kHeaderCrc0:
        if ((flags_ & kFlagHeaderCrc) == 0) {
          state_ = kDone;
          continue;
        }
        break;
      default:
        break;
    }
    if (pos == end) break;
    uint8_t byte = *pos++;
    switch (state_) {
      case kId1:
        if (byte != 0x1F) return kInvalidHeader;
        state_ = kId2;
        break;
      case kId2:
        if (byte != 0x8B) return kInvalidHeader;
        state_ = kCompressionMethod;
        break;
      case kCompressionMethod:
        if (byte != 0x08) return kInvalidHeader;
        state_ = kFlags;
        break;
      case kFlags:
        flags_ = byte & kOptionalFlags;
        state_ = kModificationTime0;
        break;
      case kExtraLengthLow:
        extra_length_ = byte;
        state_ = kExtraLengthHigh;
        break;
      case kExtraLengthHigh:
        // Low byte first: 0x02 and then 0x01 give 0x0102, so 258 bytes are skipped.
        extra_length_ = static_cast<uint16_t>(extra_length_ | (byte << 8));
        state_ = kExtra;
        break;
      case kExtra:
        --extra_length_;
        break;
      case kFileName:
        if (byte == 0) {
          flags_ &= static_cast<uint8_t>(~kFlagName);
          state_ = kComment;
        }
        break;
      case kComment:
        if (byte == 0) {
          flags_ &= static_cast<uint8_t>(~kFlagComment);
          state_ = kHeaderCrc0;
        }
        break;
      case kHeaderCrc0:
        state_ = kHeaderCrc1;
        break;
      case kHeaderCrc1:
        flags_ &= static_cast<uint8_t>(~kFlagHeaderCrc);
        state_ = kDone;
        break;
      default:
        // The time, extra flags and operating system bytes (states 4 to 9) are skipped.
        ++state_;
        break;
    }
  }
  if (state_ >= kExtraLengthLow && flags_ == 0) {
    // The first byte after the header within this piece of input; written only on completion.
    if (header_end != nullptr) *header_end = pos;
    return kCompleteHeader;
  }
  return kIncompleteHeader;
}

}  // namespace firebase

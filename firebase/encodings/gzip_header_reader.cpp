#include "firebase/encodings/gzip_header_reader.h"

#include <zlib.h>

#include "firebase/support/log_hook.h"

namespace firebase {
namespace {

constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kOptionalFlags = kFlagHeaderCrc | kFlagExtra | kFlagName | kFlagComment;
// A member that sets them may carry fields that we would not know how to skip.
constexpr uint8_t kReservedFlags = 0xE0;

uint32_t AddToCrc(uint32_t crc, const uint8_t* from, const uint8_t* to) {
  if (from == to) return crc;
  return static_cast<uint32_t>(crc32(crc, from, static_cast<uInt>(to - from)));
}

}  // namespace

void GzipHeaderReader::Reset() {
  state_ = kId1;
  flags_ = 0;
  extra_length_ = 0;
  crc_ = static_cast<uint32_t>(crc32(0, Z_NULL, 0));
}

GzipHeaderReader::Status GzipHeaderReader::ReadMore(const uint8_t* inbuf, int inbuf_len,
                                                    const uint8_t** header_end) {
  if (inbuf_len < 0) {
    ReportFailedCheck("inbuf_len >= 0");
    inbuf_len = 0;
  }
  const uint8_t* pos = inbuf;
  const uint8_t* end = inbuf_len == 0 ? inbuf : inbuf + inbuf_len;
  // The bytes of this piece that the header CRC covers start here (null once the header CRC
  // itself is being read); they are added to the running CRC in one step, not byte by byte.
  const uint8_t* summed_from = state_ == kHeaderCrc1 ? nullptr : pos;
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
        if ((byte & kReservedFlags) != 0) return kInvalidHeader;
        flags_ = byte & kOptionalFlags;
        state_ = kModificationTime0;
        break;
      case kExtraLengthLow:
        extra_length_ = byte;
        state_ = kExtraLengthHigh;
        break;
      case kExtraLengthHigh:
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
        // The header CRC is the low half of the CRC-32 of every header byte before it.
        crc_ = AddToCrc(crc_, summed_from, pos - 1);
        summed_from = nullptr;
        if (byte != (crc_ & 0xFF)) return kInvalidHeader;
        state_ = kHeaderCrc1;
        break;
      case kHeaderCrc1:
        if (byte != ((crc_ >> 8) & 0xFF)) return kInvalidHeader;
        flags_ &= static_cast<uint8_t>(~kFlagHeaderCrc);
        state_ = kDone;
        break;
      default:
        // The time, extra flags and operating system bytes (states 4 to 9) are skipped.
        ++state_;
        break;
    }
  }
  if (summed_from != nullptr) crc_ = AddToCrc(crc_, summed_from, pos);
  if (state_ >= kExtraLengthLow && flags_ == 0) {
    if (header_end != nullptr) *header_end = pos;
    return kCompleteHeader;
  }
  return kIncompleteHeader;
}

}  // namespace firebase

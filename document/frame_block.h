// The bitmap block a grabbed frame travels in: the camera's 40-byte video format header,
// its colour table, then the image bytes. Sizes are worked out from the header alone, and
// every copy into a block stays inside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

using VideoFormatHeader = std::array<std::uint8_t, 40>;

// The header of a 24-bit frame of width x height with bottom-up rows, image size field set.
VideoFormatHeader MakeVideoFormat(std::uint32_t width, std::uint32_t height);

// Header plus colour table: (header size, or 40 when it is 0) + 4 x colours used.
std::uint64_t FrameHeaderBytes(std::span<const std::uint8_t, 40> header);
// Header plus colour table plus image: the image size field, or when it is 0 the rows with
// their padding to 4 bytes. 0 for a header that describes no image.
std::uint64_t FrameBlockSize(std::span<const std::uint8_t, 40> header);

// Writes `header` over the block's first 40 bytes and the frame after the block's own header
// and colour table: as much as there is room for, and no more than the frame holds.
// Returns the bytes of frame copied, or nothing (the block untouched) when the block is too
// small for its own header.
std::optional<std::size_t> CopyFrameIntoBlock(std::span<std::uint8_t> block, std::span<const std::uint8_t, 40> header,
                                              std::span<const std::uint8_t> frame);

#pragma once
// Flash geometry the progress reports count in.

#define FLASH_PAGE_SIZE 512  // octets per flash page: page = block * 128 / 512

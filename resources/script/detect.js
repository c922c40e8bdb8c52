// Browser detection: the engine family, version and operating system, and
// what the browser can do. The tree decides by capability alone: family and
// version are for information and never switch a feature off.

// Each engine keeps its own prefixed properties; Gecko also knows the WebKit
// ones, so it is asked first.
function xbEngineFamily(nav, style) {
  if ('mozInnerScreenX' in window || 'MozAppearance' in style) {
    return 'gecko';
  }
  if ('webkitAppearance' in style || 'WebkitAppearance' in style) {
    return ('webkitRequestFileSystem' in window || 'userAgentData' in nav) ? 'chromium' : 'webkit';
  }
  return 'other';
}

// The major version, from the first of the family's tokens that the user
// agent text carries; an unknown engine's stays 0.
var xbVersionPatterns = {
  gecko: [/Firefox\/(\d+)/, /rv:(\d+)/],
  chromium: [/Chrome\/(\d+)/, /Chromium\/(\d+)/],
  webkit: [/Version\/(\d+)/, /AppleWebKit\/(\d+)/],
  other: []
};

function xbEngineVersion(family, ua) {
  var patterns = xbVersionPatterns[family];
  for (var i = 0; i < patterns.length; i++) {
    var found = patterns[i].exec(ua);
    var version = found ? parseInt(found[1], 10) : 0;
    if (version) {
      return version;
    }
  }
  return 0;
}

function xbOperatingSystem(nav, ua) {
  var platform = String((nav.userAgentData && nav.userAgentData.platform) || nav.platform || ua);
  if (/win/i.test(platform)) {
    return 'windows';
  }
  if (/android/i.test(platform) || /android/i.test(ua)) {
    return 'android';
  }
  if (/iphone|ipad|ipod/i.test(platform)) {
    return 'ios';
  }
  if (/mac/i.test(platform)) {
    return 'mac';
  }
  if (/linux|x11|bsd|sunos/i.test(platform)) {
    return 'unix';
  }
  return 'other';
}

// The lazy, interactive tree needs to add markup to the page after it has
// loaded and to hear clicks and keys.
function xbCanInsertHTML(root) {
  return !!(root && document.getElementById && document.createElement &&
    'insertAdjacentHTML' in root && window.addEventListener);
}

// Storage can be present and still refuse (private modes, sandboxes).
function xbCanStore() {
  try {
    var probe = 'xbDetectBrowser';
    window.localStorage.setItem(probe, probe);
    window.localStorage.removeItem(probe);
    return true;
  } catch (refused) {
    return false;
  }
}

function xbDetectBrowser() {
  var nav = window.navigator || {};
  var ua = String(nav.userAgent || '');
  var root = document.documentElement;
  var family = xbEngineFamily(nav, (root && root.style) || {});
  return {
    family: family,
    version: xbEngineVersion(family, ua),
    os: xbOperatingSystem(nav, ua),
    canInsertHTML: xbCanInsertHTML(root),
    canStore: xbCanStore()
  };
}

window.xbDetectBrowser = xbDetectBrowser;
window.xbBrowser = xbDetectBrowser();
var xbBrowser = window.xbBrowser;

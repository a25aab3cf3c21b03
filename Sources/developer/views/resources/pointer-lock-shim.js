// Keeps pages that ask for pointer lock working inside the embedded preview: when the request is
// refused or ignored, the element gets a simulated lock (the cursor hidden) until the page exits
// it, the user presses Escape or the window loses focus. Runs once per frame, at document start.
(function () {
  if (window.__quillmerePointerLockInstalled) {
    return;
  }
  window.__quillmerePointerLockInstalled = true;

  var nativeDescriptor = Object.getOwnPropertyDescriptor(Document.prototype, 'pointerLockElement');
  var nativeElement = function (doc) {
    if (!nativeDescriptor || !nativeDescriptor.get) {
      return null;
    }
    try {
      return nativeDescriptor.get.call(doc) || null;
    } catch (error) {
      return null;
    }
  };

  var fallbackElement = null;
  var previousCursor = '';
  // Counts requests and releases: a refusal or timer that comes after a newer request, or after
  // the user or the page let go, activates nothing. On a busy machine the engine's refusal can
  // come after an Escape, which would otherwise hide the cursor again.
  var generation = 0;

  var notify = function () {
    document.dispatchEvent(new Event('pointerlockchange'));
  };

  var releaseFallback = function () {
    generation += 1;
    if (!fallbackElement) {
      return;
    }
    fallbackElement = null;
    if (document.documentElement) {
      document.documentElement.style.cursor = previousCursor;
    }
    notify();
  };

  var activateFallback = function (element) {
    if (nativeElement(document) || fallbackElement === element) {
      return;
    }
    fallbackElement = element;
    if (document.documentElement) {
      previousCursor = document.documentElement.style.cursor || '';
      document.documentElement.style.cursor = 'none';
    }
    notify();
  };

  try {
    Object.defineProperty(Document.prototype, 'pointerLockElement', {
      configurable: true,
      get: function () {
        return nativeElement(this) || fallbackElement;
      }
    });
  } catch (error) {
    // The page keeps the native property.
  }

  var nativeRequest = Element.prototype.requestPointerLock;
  Element.prototype.requestPointerLock = function (options) {
    var element = this;
    generation += 1;
    var request = generation;
    var activateForThisRequest = function () {
      if (request === generation) {
        activateFallback(element);
      }
    };
    var result;
    try {
      if (nativeRequest) {
        result = nativeRequest.call(element, options);
        if (result && typeof result.catch === 'function') {
          result.catch(activateForThisRequest);
        }
      }
    } catch (error) {
      // A refusal that throws is met by the fallback below.
    }
    setTimeout(activateForThisRequest, 80);
    return result || Promise.resolve();
  };

  var nativeExit = Document.prototype.exitPointerLock;
  Document.prototype.exitPointerLock = function () {
    releaseFallback();
    if (!nativeExit) {
      return undefined;
    }
    try {
      return nativeExit.call(this);
    } catch (error) {
      return undefined;
    }
  };

  window.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') {
      releaseFallback();
    }
  }, true);
  window.addEventListener('blur', releaseFallback);
})();
